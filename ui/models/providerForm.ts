import type { Provider } from './providerSlice';
import { fieldText } from '../core/fieldText';

/** The values the provider form edits; text fields are plain strings, the flag 1 or 0. */
export interface ProviderFormValues {
  provider_icon: string;
  provider_name: string;
  provider: string;
  key: string;
  secret: string;
  baseurl: string;
  organization: string;
  project: string;
  IsContentArray: number;
}

const PROVIDER_TEXT_FIELDS = [
  'provider_icon',
  'provider_name',
  'provider',
  'key',
  'secret',
  'baseurl',
  'organization',
  'project',
] as const;

export type ProviderTextField = (typeof PROVIDER_TEXT_FIELDS)[number];

export function emptyProviderForm(): ProviderFormValues {
  return {
    provider_icon: '',
    provider_name: '',
    provider: '',
    key: '',
    secret: '',
    baseurl: '',
    organization: '',
    project: '',
    IsContentArray: 1,
  };
}

/** A record without the flag means its vendor takes content arrays. */
function contentArrayOf(record: Partial<Provider>): number {
  return record.IsContentArray === undefined || record.IsContentArray === null
    ? 1
    : Number(record.IsContentArray);
}

export function providerFormFrom(record: Partial<Provider>): ProviderFormValues {
  const values = emptyProviderForm();
  for (const field of PROVIDER_TEXT_FIELDS) values[field] = fieldText(record[field]);
  values.IsContentArray = contentArrayOf(record);
  return values;
}

/** The form fields that differ from the edited record; empty when nothing changed. */
export function changedProviderFields(
  record: Partial<Provider>,
  values: ProviderFormValues,
): Partial<ProviderFormValues> {
  const changed: Partial<ProviderFormValues> = {};
  for (const field of PROVIDER_TEXT_FIELDS) {
    if (values[field] !== fieldText(record[field])) changed[field] = values[field];
  }
  if (Number(values.IsContentArray) !== contentArrayOf(record)) {
    changed.IsContentArray = values.IsContentArray;
  }
  return changed;
}

/** The first refusal of a submitted form, or null. */
export function providerFormRefusal(values: ProviderFormValues): string | null {
  if (values.provider_name === '') return '请填写供应商名称';
  if (values.provider === '') return '请填写供应商标识';
  return null;
}

/** Search over display name, identifier and address, each only when present. */
export function providerMatches(record: Provider, search: string): boolean {
  if (search === '') return true;
  const needle = search.toLowerCase();
  return [record.provider_name, record.provider, record.baseurl].some(
    (value) => typeof value === 'string' && value.toLowerCase().includes(needle),
  );
}
