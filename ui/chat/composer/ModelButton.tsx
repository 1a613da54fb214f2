import type { ModelType } from '../../models/modelTypeSlice';
import { modelTypeIcon } from '../../models/modelTypeIcon';
import { shownModelName } from '../modelPicker/modelGroups';

/** The open conversation's model; a click opens the picker. */
export default function ModelButton({
  modelName,
  modelType,
  modelTypes,
  onClick,
}: {
  modelName: string;
  modelType: string;
  modelTypes: readonly ModelType[];
  onClick: () => void;
}) {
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
