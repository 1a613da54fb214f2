import { useRef, useState, type ChangeEvent, type FormEvent } from 'react';
import toast from 'react-hot-toast';
import { CheckGlyph, ImageGlyph, Spinner } from './glyphs';
import { modelTypeIconRefusal, readAsDataUrl } from './iconFile';
import { typeValueFromName } from './modelFilter';
import type { ModelTypeFields } from './modelTypeSlice';
import { Field, INPUT_CLASS, Modal, PrimaryButton, SecondaryButton } from './pageParts';

export function emptyModelTypeForm(): ModelTypeFields {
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
  const fileInput = useRef<HTMLInputElement>(null);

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

  async function chooseIcon(e: ChangeEvent<HTMLInputElement>) {
    const file = e.target.files?.[0];
    e.target.value = '';
    if (!file) return;
    const refusal = modelTypeIconRefusal(file);
    if (refusal) {
      toast.error(refusal);
      return;
    }
    try {
      const icon = await readAsDataUrl(file);
      setValues((v) => ({ ...v, model_icon: icon }));
    } catch (error) {
      console.error('图标读取失败:', error);
      toast.error('图片读取失败，请换一张图片');
    }
  }

  function submit(e: FormEvent) {
    e.preventDefault();
    onSubmit(values);
  }

  return (
    <Modal title="添加模型类型" onClose={onClose}>
      <form onSubmit={submit} noValidate className="space-y-4 p-6">
        <Field label="类型名称" htmlFor="type-name" required help="该名称将显示在模型类型筛选中">
          <input
            id="type-name"
            type="text"
            required
            placeholder="例如: 本地模型"
            value={values.type_name}
            onChange={(e) => changeName(e.target.value)}
            className={INPUT_CLASS}
          />
        </Field>
        <Field
          label="类型值"
          htmlFor="type-value"
          required
          help="用于系统识别的类型值，通常为小写英文"
        >
          <input
            id="type-value"
            type="text"
            required
            placeholder="例如: local_model"
            value={values.type_value}
            onChange={(e) => changeValue(e.target.value)}
            className={INPUT_CLASS}
          />
        </Field>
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
          <div className="flex items-center gap-3">
            <button
              type="button"
              aria-label="选择类型图标"
              onClick={() => fileInput.current?.click()}
              className="flex h-16 w-16 shrink-0 items-center justify-center overflow-hidden rounded-lg border-2 border-dashed border-gray-300 bg-gray-50 text-gray-400 hover:border-purple-400 dark:border-gray-600 dark:bg-gray-900"
            >
              {values.model_icon ? (
                <img
                  src={values.model_icon}
                  alt="图标预览"
                  className="h-full w-full object-contain"
                />
              ) : (
                <ImageGlyph size={24} />
              )}
            </button>
            <input
              ref={fileInput}
              type="file"
              accept="image/*"
              className="hidden"
              data-testid="type-icon-input"
              onChange={(e) => void chooseIcon(e)}
            />
            <SecondaryButton
              onClick={() => fileInput.current?.click()}
              className="px-3 py-1 text-xs"
            >
              {values.model_icon ? '更换图标' : '上传图标'}
            </SecondaryButton>
            {values.model_icon && (
              <button
                type="button"
                onClick={() => setValues((v) => ({ ...v, model_icon: '' }))}
                className="text-xs text-red-500 hover:underline"
              >
                移除
              </button>
            )}
          </div>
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
