import type { ReactNode } from 'react';
import { SettingsGlyph } from './glyphs';
import { isDisabled, typeDisplayName } from './modelFilter';
import type { Model } from './modelSlice';
import type { ModelType } from './modelTypeSlice';
import { TypePill } from './ModelList';
import { PrimaryButton, SlideOver } from './pageParts';
import type { Provider } from './providerSlice';
import TypeIcon from './TypeIcon';
import { fieldText } from '../core/fieldText';

/** `created_time` in the local date-time format; unreadable text is shown as it came. */
function formatCreatedTime(value: unknown): string {
  if (value === undefined || value === null || value === '') return '未知';
  const date = new Date(fieldText(value));
  return Number.isNaN(date.getTime()) ? fieldText(value) : date.toLocaleString();
}

/**
 * The provider's address: records of this client carry it as `baseurl`; `base_url` is read too
 * in case a service spells it that way.
 */
function providerAddress(provider: Provider): string {
  const value = provider.baseurl || provider.base_url;
  return typeof value === 'string' && value !== '' ? value : '默认地址';
}

function Row({ label, children }: { label: string; children: ReactNode }) {
  return (
    <div className="flex items-start justify-between gap-4 py-2 text-sm">
      <span className="shrink-0 text-gray-500 dark:text-gray-400">{label}</span>
      <span className="min-w-0 text-right text-gray-900 dark:text-gray-100">{children}</span>
    </div>
  );
}

const SECTION = 'rounded-xl border border-gray-200 p-4 dark:border-gray-700';

interface ModelDetailPanelProps {
  open: boolean;
  model: Model | null;
  modelTypes: readonly ModelType[];
  providers: readonly Provider[];
  onClose: () => void;
  onEdit: (model: Model) => void;
  onEnable: (model: Model) => void;
  onDisable: (model: Model) => void;
  onDelete: (model: Model) => void;
}

/** Shows the page's own copy of one model; the copy outlives list reloads on purpose. */
export default function ModelDetailPanel({
  open,
  model,
  modelTypes,
  providers,
  onClose,
  onEdit,
  onEnable,
  onDisable,
  onDelete,
}: ModelDetailPanelProps) {
  if (!open || !model) return null;
  const disabled = isDisabled(model);
  const provider = providers.find((p) => p.provider === model.model_provider);
  return (
    <SlideOver
      title="模型详情"
      onClose={onClose}
      panelClass="motion-slide-right absolute top-0 right-0 flex h-full w-full max-w-3xl flex-col bg-white shadow-2xl dark:bg-gray-800 dark:text-gray-100"
      headerClass="border-b border-gray-100 px-6 py-4 dark:border-gray-700"
      titleClass="text-lg font-semibold"
      drawer
    >
      <div className="flex-1 space-y-4 overflow-y-auto p-6">
        <div className={`${SECTION} flex items-center gap-4`}>
          <TypeIcon typeValue={model.model_type} modelTypes={modelTypes} size="xl" />
          <div className="min-w-0">
            <div className={`text-lg font-semibold ${disabled ? 'text-gray-400' : ''}`}>
              {model.model_label}
            </div>
            <div className="text-sm text-gray-500 dark:text-gray-400">{model.model_value}</div>
            <div className="mt-2 flex items-center gap-2">
              {disabled ? (
                <span className="rounded-full bg-gray-200 px-2 py-0.5 text-xs text-gray-600 dark:bg-gray-700 dark:text-gray-300">
                  已禁用
                </span>
              ) : (
                <span className="rounded-full bg-green-100 px-2 py-0.5 text-xs text-green-700 dark:bg-green-900/40 dark:text-green-300">
                  已启用
                </span>
              )}
              <span className="text-gray-400">•</span>
              <TypePill model={model} modelTypes={modelTypes} />
            </div>
          </div>
        </div>
        <div className={SECTION}>
          <h4 className="mb-2 font-semibold">模型信息</h4>
          <div className="divide-y divide-gray-100 dark:divide-gray-700">
            <Row label="模型名称">{model.model_label}</Row>
            <Row label="模型值">
              <span className="break-all">{model.model_value}</span>
            </Row>
            <Row label="模型类型">
              <span className="inline-flex items-center gap-1">
                <TypeIcon typeValue={model.model_type} modelTypes={modelTypes} size="small" />
                {typeDisplayName(model.model_type, modelTypes)}
              </span>
            </Row>
            <Row label="创建时间">{formatCreatedTime(model.created_time)}</Row>
          </div>
        </div>
        <div className={SECTION}>
          <h4 className="mb-2 font-semibold">提供商信息</h4>
          <div className="flex items-center gap-3">
            <span className="flex h-10 w-10 items-center justify-center overflow-hidden rounded-lg bg-gray-100 text-gray-500 dark:bg-gray-700">
              {model.provider_icon ? (
                <img
                  src={model.provider_icon}
                  alt="提供商图标"
                  className="h-full w-full object-contain"
                />
              ) : (
                <SettingsGlyph size={20} />
              )}
            </span>
            <div>
              <div className="font-medium">{model.provider_name || model.model_provider}</div>
              <div className="text-xs text-gray-500 dark:text-gray-400">{model.model_provider}</div>
            </div>
          </div>
          {provider && (
            <div className="mt-2 divide-y divide-gray-100 dark:divide-gray-700">
              <Row label="提供商描述">{provider.description || '无描述信息'}</Row>
              <Row label="API地址">
                <span className="break-all">{providerAddress(provider)}</span>
              </Row>
            </div>
          )}
        </div>
      </div>
      <footer className="flex items-center justify-between border-t border-gray-100 px-6 py-4 dark:border-gray-700">
        {disabled ? (
          <button
            type="button"
            onClick={() => onEnable(model)}
            className="rounded-lg bg-green-500 px-4 py-2 text-sm text-white hover:bg-green-600"
          >
            启用模型
          </button>
        ) : (
          <button
            type="button"
            onClick={() => onDisable(model)}
            className="rounded-lg bg-yellow-500 px-4 py-2 text-sm text-white hover:bg-yellow-600"
          >
            禁用模型
          </button>
        )}
        <div className="flex gap-3">
          <button
            type="button"
            onClick={() => onDelete(model)}
            className="rounded-lg bg-red-50 px-4 py-2 text-sm text-red-600 hover:bg-red-100 dark:bg-red-900/40 dark:text-red-300"
          >
            删除
          </button>
          <PrimaryButton onClick={() => onEdit(model)}>编辑</PrimaryButton>
        </div>
      </footer>
    </SlideOver>
  );
}
