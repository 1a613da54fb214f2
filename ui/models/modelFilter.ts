import type { Model } from './modelSlice';
import type { ModelType } from './modelTypeSlice';

export const ALL_TYPES = 'all';

/** Only 0 disables; a model without the flag is enabled. */
export function isDisabled(model: Pick<Model, 'is_valid'>): boolean {
  return String(model.is_valid) === '0';
}

/** Search over label, value and type, and the provider's name when the model carries one. */
function modelMatches(model: Model, search: string, typeFilter: string): boolean {
  if (typeFilter !== ALL_TYPES && model.model_type !== typeFilter) return false;
  if (search === '') return true;
  const needle = search.toLowerCase();
  const fields: unknown[] = [model.model_label, model.model_value, model.model_type];
  if (model.provider_name) fields.push(model.provider_name);
  return fields.some((value) => typeof value === 'string' && value.toLowerCase().includes(needle));
}

export function filterModels(models: readonly Model[], search: string, typeFilter: string) {
  return models.filter((model) => modelMatches(model, search, typeFilter));
}

/** "all" followed by every type's value, in the list's order. */
export function typeFilterOptions(modelTypes: readonly ModelType[]): string[] {
  return [ALL_TYPES, ...modelTypes.map((t) => t.type_value)];
}

export function typeFilterLabel(value: string, modelTypes: readonly ModelType[]): string {
  if (value === ALL_TYPES) return '全部';
  return modelTypes.find((t) => t.type_value === value)?.type_name || value;
}

/** The name shown on a model's type pill: the matching type's name, else the raw value. */
export function typeDisplayName(typeValue: string, modelTypes: readonly ModelType[]): string {
  return modelTypes.find((t) => t.type_value === typeValue)?.type_name || typeValue;
}

/** A type value proposed from its name: lower case, each run of white space one "_". */
export function typeValueFromName(name: string): string {
  return name.toLowerCase().replace(/\s+/g, '_');
}
