import { useAppSelector } from '../core/hooks';
import type { TabEntry } from '../core/uiSlice';
import { modelTypeIcon } from '../models/modelTypeIcon';

// Types whose icons are drawn a size larger on the tab.
const LARGE_ICON_TYPES = new Set(['qwen', 'deepseek']);

/** A conversation tab's icon: its model type's picture, or a question mark when it has none. */
export default function ChatTabIcon({ tab }: { tab: TabEntry }) {
  const modelTypes = useAppSelector((state) => state.modelType.modelTypes);
  if (!tab.model_type) {
    return (
      <span
        className="mx-1 flex h-4 w-4 shrink-0 items-center justify-center rounded-full bg-gray-300 text-[10px] text-gray-600"
        aria-hidden="true"
      >
        ?
      </span>
    );
  }
  const size = LARGE_ICON_TYPES.has(tab.model_type) ? 'w-5 h-5' : 'w-4 h-4';
  return modelTypeIcon(tab.model_type, modelTypes, { className: `${size} mx-1 shrink-0` });
}
