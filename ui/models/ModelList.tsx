import { BanGlyph, EditGlyph, PowerGlyph, TrashGlyph } from './glyphs';
import { isDisabled, typeDisplayName } from './modelFilter';
import type { Model } from './modelSlice';
import type { ModelType } from './modelTypeSlice';
import { CARD_GRID, CARD_MOTION, RoundButton, SortTable, type SortColumn } from './pageParts';
import type { SortState } from './sorting';
import TypeIcon from './TypeIcon';

export type ModelSortKey = 'model_label' | 'model_value' | 'model_type' | 'model_provider';

const MODEL_COLUMNS: readonly SortColumn<ModelSortKey>[] = [
  { label: '模型名称', sortKey: 'model_label' },
  { label: '模型值', sortKey: 'model_value', className: 'hidden sm:table-cell' },
  { label: '类型', sortKey: 'model_type' },
  { label: '提供商', sortKey: 'model_provider', className: 'hidden md:table-cell' },
];

interface ModelActions {
  onOpen: (model: Model) => void;
  onEdit: (model: Model) => void;
  onEnable: (model: Model) => void;
  onDisable: (model: Model) => void;
  onDelete: (model: Model) => void;
}

interface ListProps extends ModelActions {
  models: Model[];
  modelTypes: readonly ModelType[];
}

function DisabledPill() {
  return (
    <span className="rounded-full bg-gray-200 px-2 py-0.5 text-xs text-gray-600 dark:bg-gray-700 dark:text-gray-300">
      已禁用
    </span>
  );
}

export function TypePill({
  model,
  modelTypes,
}: {
  model: Model;
  modelTypes: readonly ModelType[];
}) {
  return (
    <span className="rounded-full bg-purple-100 px-2 py-0.5 text-xs text-purple-700 dark:bg-purple-900/40 dark:text-purple-300">
      {typeDisplayName(model.model_type, modelTypes)}
    </span>
  );
}

function ProviderBadge({ model }: { model: Model }) {
  return (
    <span className="flex min-w-0 items-center gap-1 text-xs text-gray-500 dark:text-gray-400">
      {model.provider_icon && (
        <img
          src={model.provider_icon}
          alt={`${model.provider_name ?? ''} 图标`}
          className="h-4 w-4 rounded object-contain"
        />
      )}
      <span className="truncate">{model.provider_name || model.model_provider}</span>
    </span>
  );
}

function Buttons({
  model,
  onEdit,
  onEnable,
  onDisable,
  onDelete,
}: { model: Model } & ModelActions) {
  return (
    <div className="flex gap-2">
      <RoundButton tone="edit" label="编辑模型" onClick={() => onEdit(model)}>
        <EditGlyph size={14} />
      </RoundButton>
      {isDisabled(model) ? (
        <RoundButton tone="enable" label="启用模型" onClick={() => onEnable(model)}>
          <PowerGlyph size={14} />
        </RoundButton>
      ) : (
        <RoundButton tone="disable" label="禁用模型" onClick={() => onDisable(model)}>
          <BanGlyph size={14} />
        </RoundButton>
      )}
      <RoundButton tone="delete" label="删除模型" onClick={() => onDelete(model)}>
        <TrashGlyph size={14} />
      </RoundButton>
    </div>
  );
}

export function ModelCards({ models, modelTypes, ...actions }: ListProps) {
  return (
    <div className={CARD_GRID}>
      {models.map((m) => {
        const disabled = isDisabled(m);
        return (
          <div
            key={m.model_id}
            data-testid="model-card"
            onClick={() => actions.onOpen(m)}
            className={`cursor-pointer rounded-xl border border-gray-200 bg-white p-4 shadow-sm dark:border-gray-700 dark:bg-gray-800 ${CARD_MOTION} ${disabled ? 'opacity-75' : ''}`}
          >
            <div className="flex items-start gap-3">
              <TypeIcon typeValue={m.model_type} modelTypes={modelTypes} size="large" />
              <div className="min-w-0 flex-1">
                <div
                  className={`truncate font-semibold ${disabled ? 'text-gray-400 dark:text-gray-500' : 'text-gray-900 dark:text-gray-100'}`}
                >
                  {m.model_label}
                </div>
                <div className="truncate text-xs text-gray-500 dark:text-gray-400">
                  {m.model_value}
                </div>
              </div>
              {disabled && <DisabledPill />}
            </div>
            <div className="mt-3 flex items-center justify-between gap-2">
              <TypePill model={m} modelTypes={modelTypes} />
              <ProviderBadge model={m} />
            </div>
            <div className="mt-4 flex justify-end">
              <Buttons model={m} {...actions} />
            </div>
          </div>
        );
      })}
    </div>
  );
}

export function ModelTable({
  models,
  modelTypes,
  sort,
  onSort,
  ...actions
}: ListProps & { sort: SortState<ModelSortKey> | null; onSort: (key: ModelSortKey) => void }) {
  return (
    <SortTable columns={MODEL_COLUMNS} sort={sort} onSort={onSort}>
      {models.map((m) => {
        const disabled = isDisabled(m);
        return (
          <tr
            key={m.model_id}
            data-testid="model-row"
            onClick={() => actions.onOpen(m)}
            className={`cursor-pointer transition hover:bg-gray-50 dark:hover:bg-gray-700/50 ${disabled ? 'text-gray-400 dark:text-gray-500' : ''}`}
          >
            <td className="px-4 py-3">
              <div className="flex items-center gap-2">
                <TypeIcon typeValue={m.model_type} modelTypes={modelTypes} />
                <div className="min-w-0">
                  <div className="max-w-[120px] truncate" title={m.model_label}>
                    {m.model_label}
                  </div>
                  {disabled && <DisabledPill />}
                </div>
              </div>
            </td>
            <td className="hidden px-4 py-3 sm:table-cell">{m.model_value}</td>
            <td className="px-4 py-3">
              <TypePill model={m} modelTypes={modelTypes} />
            </td>
            <td className="hidden px-4 py-3 md:table-cell">
              <ProviderBadge model={m} />
            </td>
            <td className="px-4 py-3" onClick={(e) => e.stopPropagation()}>
              <Buttons model={m} {...actions} />
            </td>
          </tr>
        );
      })}
    </SortTable>
  );
}
