import { useState, type FormEvent } from 'react';
import { CheckGlyph, Spinner } from './glyphs';
import IconPicker from './IconPicker';
import { readAsDataUrl } from '../core/fileReading';
import { modelTypeIconRefusal } from './iconFile';
import { typeValueFromName } from './modelFilter';
import type { ModelTypeFields } from './modelTypeSlice';
import { Field, INPUT_CLASS, Modal, PrimaryButton, SecondaryButton, TextField } from './pageParts';

function emptyModelTypeForm(): ModelTypeFields {
  return { type_name: '', type_value: '', description: '', model_icon: '' };
}

interface ModelTypeFormProps {
  loading: boolean;
  onSubmit: (values: ModelTypeFields) => void;
  onClose: () => void;
}

/** Adds a model type; opened afresh each time, so it starts empty. */
export default function ModelTypeForm({ loading, onSubmit, onClose }: ModelTypeFormProps) {
  const [values, setValues] = useState<ModelTypeFields>(emptyModelTypeForm);
  // Until the user types a value of their own, the value follows the name.
  const [valueTyped, setValueTyped] = useState(false);

  function changeName(name: string) {
    setValues((v) => ({
      ...v,
      type_name: name,
      type_value: valueTyped ? v.type_value : typeValueFromName(name),
    }));
  }

  function changeValue(value: string) {
    // Emptying the field hands it back to the name.
    setValueTyped(value !== '');
    setValues((v) => ({ ...v, type_value: value }));
  }

  function submit(e: FormEvent) {
    e.preventDefault();
    onSubmit(values);
  }

  return (
    <Modal title="添加模型类型" onClose={onClose}>
      <form onSubmit={submit} noValidate className="space-y-4 p-6">
        <TextField
          id="type-name"
          label="类型名称"
          required
          help="该名称将显示在模型类型筛选中"
          placeholder="例如: 本地模型"
          value={values.type_name}
          onChange={changeName}
        />
        <TextField
          id="type-value"
          label="类型值"
          required
          help="用于系统识别的类型值，通常为小写英文"
          placeholder="例如: local_model"
          value={values.type_value}
          onChange={changeValue}
        />
        <Field label="描述信息" htmlFor="type-description">
          <textarea
            id="type-description"
            rows={2}
            placeholder="请输入类型描述信息..."
            value={values.description}
            onChange={(e) => setValues({ ...values, description: e.target.value })}
            className={INPUT_CLASS}
          />
        </Field>
        <Field label="类型图标" help="推荐尺寸: 64x64像素, 最大200KB">
          <IconPicker
            icon={values.model_icon}
            onChange={(icon) => setValues((v) => ({ ...v, model_icon: icon }))}
            refusal={modelTypeIconRefusal}
            load={readAsDataUrl}
            pickLabel="选择类型图标"
            previewAlt="图标预览"
            removeLabel="移除"
            testId="type-icon-input"
          />
        </Field>
        <div className="flex justify-end gap-3 pt-2">
          <SecondaryButton onClick={onClose}>取消</SecondaryButton>
          <PrimaryButton type="submit" disabled={loading}>
            {loading ? <Spinner size={14} /> : <CheckGlyph size={14} />}
            添加类型
          </PrimaryButton>
        </div>
      </form>
    </Modal>
  );
}
