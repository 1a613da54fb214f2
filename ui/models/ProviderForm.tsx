import { useRef, useState, type FormEvent } from 'react';
import ConnectionTest from './ConnectionTest';
import { CheckGlyph, InfoGlyph, KeyGlyph, LinkGlyph, Spinner } from './glyphs';
import { readAsDataUrl } from '../core/fileReading';
import { providerIconRefusal } from './iconFile';
import { shrinkIcon } from './iconShrink';
import IconPicker from './IconPicker';
import { Field, Modal, SecondaryButton, TextField } from './pageParts';
import PresetPicker from './PresetPicker';
import type { ProviderFormValues, ProviderTextField } from './providerForm';
import { applyPreset, type ProviderPreset } from './providerPresets';

/** Raster icons are shrunk before they are kept; SVG stays as drawn. */
async function loadProviderIcon(file: File): Promise<string> {
  const icon = await readAsDataUrl(file);
  return file.type === 'image/svg+xml' ? icon : shrinkIcon(icon);
}

interface ProviderFormProps {
  editing: boolean;
  initial: ProviderFormValues;
  loading: boolean;
  onSubmit: (values: ProviderFormValues) => void;
  onClose: () => void;
}

/** The add/edit form of a provider; its values live here until the page closes it. */
export default function ProviderForm({
  editing,
  initial,
  loading,
  onSubmit,
  onClose,
}: ProviderFormProps) {
  const [values, setValues] = useState<ProviderFormValues>(initial);
  const lastPreset = useRef<ProviderPreset | null>(null);

  function choosePreset(preset: ProviderPreset) {
    setValues((v) => applyPreset(v, preset, lastPreset.current));
    lastPreset.current = preset;
  }

  const text = (field: ProviderTextField) => ({
    id: `provider-${field}`,
    value: values[field],
    onChange: (value: string) => setValues((v) => ({ ...v, [field]: value })),
  });

  function submit(e: FormEvent) {
    e.preventDefault();
    onSubmit(values);
  }

  return (
    <Modal
      title={editing ? '编辑提供商' : '添加新提供商'}
      onClose={onClose}
      widthClass="max-w-2xl"
      headerClass="bg-purple-600 text-white"
    >
      <form onSubmit={submit} noValidate className="space-y-6 p-6">
        {!editing && <PresetPicker onChoose={choosePreset} />}
        <div className="grid grid-cols-1 gap-6 md:grid-cols-2">
          <div className="space-y-4">
            <Field label="提供商图标" help="推荐尺寸: 64x64像素, 支持PNG, JPG和SVG">
              <IconPicker
                icon={values.provider_icon}
                onChange={(icon) => setValues((v) => ({ ...v, provider_icon: icon }))}
                refusal={providerIconRefusal}
                load={loadProviderIcon}
                pickLabel="选择提供商图标"
                previewAlt="提供商图标"
                removeLabel="移除图标"
                testId="provider-icon-input"
                stacked
              />
            </Field>
            <TextField
              label="展示名称"
              required
              help="显示在列表中的名称"
              placeholder="例如: OpenAI API"
              {...text('provider_name')}
            />
            <TextField
              label="提供商标识"
              required
              help="提供商的系统标识，通常为小写英文"
              placeholder="例如: openai"
              {...text('provider')}
            />
            <TextField
              label="API Key"
              type="password"
              help="用于验证API请求的密钥"
              placeholder="输入API密钥"
              glyph={<KeyGlyph size={14} />}
              {...text('key')}
            />
          </div>
          <div className="space-y-4">
            <TextField
              label="Secret"
              type="password"
              help="某些API需要的附加密钥"
              placeholder="输入API Secret (如果有)"
              {...text('secret')}
            />
            <TextField
              label="Base URL"
              help="API的基础URL地址"
              placeholder="https://api.openai.com/v1"
              glyph={<LinkGlyph size={14} />}
              {...text('baseurl')}
            />
            <TextField
              label="组织 (Organization)"
              help="您的组织ID (OpenAI等服务可能需要)"
              placeholder="组织ID (如果有)"
              {...text('organization')}
            />
            <TextField
              label="项目 (Project)"
              help="项目ID (某些API可能需要)"
              placeholder="项目ID (如果有)"
              {...text('project')}
            />
            <div className="flex items-center gap-2 pt-2">
              <input
                id="provider-IsContentArray"
                type="checkbox"
                checked={Number(values.IsContentArray) === 1}
                onChange={(e) =>
                  setValues((v) => ({ ...v, IsContentArray: e.target.checked ? 1 : 0 }))
                }
                className="h-4 w-4 accent-purple-600"
              />
              <label
                htmlFor="provider-IsContentArray"
                className="text-sm text-gray-700 dark:text-gray-200"
              >
                支持内容数组格式
              </label>
              <span className="group relative text-gray-400">
                <InfoGlyph size={14} />
                <span
                  role="tooltip"
                  className="invisible absolute bottom-full left-1/2 z-10 mb-2 w-64 -translate-x-1/2 rounded-md bg-gray-900 px-3 py-2 text-xs text-white opacity-0 transition group-hover:visible group-hover:opacity-100"
                >
                  某些API支持将消息内容作为数组发送，而其他API则只接受字符串格式
                </span>
              </span>
            </div>
          </div>
        </div>
        <div className="flex flex-wrap items-center justify-end gap-3 border-t border-gray-100 pt-4 dark:border-gray-700">
          <ConnectionTest
            target={() => ({
              baseurl: values.baseurl,
              key: values.key,
              organization: values.organization,
              project: values.project,
            })}
          />
          <SecondaryButton onClick={onClose}>取消</SecondaryButton>
          <button
            type="submit"
            disabled={loading}
            className="inline-flex items-center gap-2 rounded-lg bg-purple-600 px-4 py-2 text-sm font-medium text-white hover:bg-purple-700 disabled:opacity-60"
          >
            {loading ? <Spinner size={14} /> : <CheckGlyph size={14} />}
            {editing ? '更新提供商' : '添加提供商'}
          </button>
        </div>
      </form>
    </Modal>
  );
}
