import type { SelectHTMLAttributes } from 'react';
import type { ModelType } from './modelTypeSlice';

type SelectProps = Omit<SelectHTMLAttributes<HTMLSelectElement>, 'onChange' | 'children'>;

/** A choice among the known model types, with an empty "choose" entry first. */
export default function ModelTypeSelect({
  modelTypes,
  onChange,
  ...select
}: SelectProps & { modelTypes: readonly ModelType[]; onChange: (typeValue: string) => void }) {
  return (
    <select {...select} onChange={(e) => onChange(e.target.value)}>
      <option value="">请选择模型类型</option>
      {modelTypes.map((t) => (
        <option key={t.type_id} value={t.type_value}>
          {t.type_name}
        </option>
      ))}
    </select>
  );
}
