import type { CSSProperties, ReactElement } from 'react';
import type { ModelType } from './modelTypeSlice';

export interface ModelTypeIconOptions {
  className?: string;
  style?: CSSProperties;
}

/**
 * The icon image of the first type whose `type_value` is `typeValue`, or null when there is no
 * such type or it has no icon; callers draw their own fallback then.
 */
export function modelTypeIcon(
  typeValue: string | undefined | null,
  modelTypes: readonly ModelType[],
  { className = 'w-5 h-5', style }: ModelTypeIconOptions = {},
): ReactElement | null {
  const type = modelTypes.find((t) => t.type_value === typeValue);
  if (!type || !type.model_icon) return null;
  return <img src={type.model_icon} alt={type.type_value} className={className} style={style} />;
}
