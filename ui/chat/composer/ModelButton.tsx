import type { ModelType } from '../../models/modelTypeSlice';
import { modelTypeIcon } from '../../models/modelTypeIcon';
import { NO_MODEL_NOTICE } from '../modelAvailability';
import { shownModelName } from '../modelPicker/modelGroups';

/** What the button says while the user has no model to chat with. */
const NO_MODEL_LABEL = '未设置模型';

/**
 * The open conversation's model, or that there is none (`modelName` null) while the user has
 * no model to chat with; a click opens the picker.
 */
export default function ModelButton({
  modelName,
  modelType,
  modelTypes,
  onClick,
}: {
  modelName: string | null;
  modelType: string;
  modelTypes: readonly ModelType[];
  onClick: () => void;
}) {
  if (modelName === null) {
    return (
      <button
        type="button"
        className="model-button flex h-8 items-center gap-1 rounded-full px-2 text-amber-700 hover:bg-amber-50"
        title={NO_MODEL_NOTICE}
        onClick={onClick}
      >
        <span className="text-xs whitespace-nowrap">{NO_MODEL_LABEL}</span>
      </button>
    );
  }
  const big = modelType === 'deepseek';
  const icon = modelTypeIcon(modelType, modelTypes, {
    className: 'shrink-0',
    style: big ? { width: 28, height: 28, margin: -6 } : { width: 24, height: 24 },
  });
  return (
    <button
      type="button"
      className="model-button flex h-8 items-center gap-1 rounded-full px-1 text-gray-600 hover:bg-gray-100"
      title={modelName}
      onClick={onClick}
    >
      {icon}
      <span className="text-xs whitespace-nowrap">{shownModelName(modelName)}</span>
    </button>
  );
}
