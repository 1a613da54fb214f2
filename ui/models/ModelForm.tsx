import { useState, type FormEvent } from 'react';
import { CheckGlyph, Spinner } from './glyphs';
import type { ModelFields } from './modelSlice';
import ModelTypeSelect from './ModelTypeSelect';
import type { ModelType } from './modelTypeSlice';
import { Field, INPUT_CLASS, Modal, PrimaryButton, SecondaryButton, TextField } from './pageParts';
import type { Provider } from './providerSlice';

export function emptyModelForm(): ModelFields {
  return { model_label: '', model_value: '', model_type: '', model_provider: '' };
}

/**
 * The form after a new type is chosen: the type's default provider is proposed, but only into
 * an empty provider field.
 */
function withModelType(
  values: ModelFields,
  typeValue: string,
  modelTypes: readonly ModelType[],
): ModelFields {
  const next = { ...values, model_type: typeValue };
  const type = modelTypes.find((t) => t.type_value === typeValue);
  if (type?.default_provider && next.model_provider === '') {
    next.model_provider = type.default_provider;
  }
  return next;
}

interface ModelFormProps {
  editing: boolean;
  initial: ModelFields;
  modelTypes: readonly ModelType[];
  providers: readonly Provider[];
  loading: boolean;
  onSubmit: (values: ModelFields) => void;
  onClose: () => void;
}

export default function ModelForm({
  editing,
  initial,
  modelTypes,
  providers,
  loading,
  onSubmit,
  onClose,
}: ModelFormProps) {
  const [values, setValues] = useState<ModelFields>(initial);

  function submit(e: FormEvent) {
    e.preventDefault();
    onSubmit(values);
  }

  return (
    <Modal title={editing ? '编辑模型' : '添加新模型'} onClose={onClose}>
      <form onSubmit={submit} noValidate className="space-y-4 p-6">
        <TextField
          id="model-label"
          label="模型名称"
          required
          help="该名称将显示在模型选择列表中"
          placeholder="例如: GPT-4 Turbo"
          value={values.model_label}
          onChange={(label) => setValues({ ...values, model_label: label })}
        />
        <TextField
          id="model-value"
          label="模型值"
          required
          help="用于API请求的实际模型标识符"
          placeholder="例如: gpt-4-turbo-preview"
          value={values.model_value}
          onChange={(value) => setValues({ ...values, model_value: value })}
        />
        <Field label="模型类型" htmlFor="model-type" required help="模型的提供方或类型">
          <ModelTypeSelect
            id="model-type"
            required
            value={values.model_type}
            modelTypes={modelTypes}
            onChange={(type) => setValues(withModelType(values, type, modelTypes))}
            className={INPUT_CLASS}
          />
        </Field>
        <Field label="提供商" htmlFor="model-provider" required help="提供该模型的公司或组织名称">
          <select
            id="model-provider"
            required
            value={values.model_provider}
            onChange={(e) => setValues({ ...values, model_provider: e.target.value })}
            className={INPUT_CLASS}
          >
            <option value="">请选择提供商</option>
            {providers.map((p) => (
              <option key={p.provider_id} value={p.provider}>
                {p.provider_name || p.provider}
              </option>
            ))}
          </select>
        </Field>
        <div className="flex justify-end gap-3 pt-2">
          <SecondaryButton onClick={onClose}>取消</SecondaryButton>
          <PrimaryButton type="submit" disabled={loading}>
            {loading ? <Spinner size={14} /> : <CheckGlyph size={14} />}
            {editing ? '更新模型' : '添加模型'}
          </PrimaryButton>
        </div>
      </form>
    </Modal>
  );
}
