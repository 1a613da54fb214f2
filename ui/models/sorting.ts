import { fieldText } from '../core/fieldText';
// Column sorting shared by the provider and model lists.

type SortDirection = 'asc' | 'desc';
export interface SortState<K extends string = string> {
  key: K;
  direction: SortDirection;
}

/** A header click: ascending, unless that key already sorts ascending. */
export function nextSort<K extends string>(current: SortState<K> | null, key: K): SortState<K> {
  if (current && current.key === key && current.direction === 'asc') {
    return { key, direction: 'desc' };
  }
  return { key, direction: 'asc' };
}

/**
 * A sorted copy: plain text compared by character codes, missing values as empty text, equal
 * values in their original order. No sort gives the list's own order.
 */
export function sortRecords<T extends object>(records: readonly T[], sort: SortState | null): T[] {
  const copy = [...records];
  if (!sort) return copy;
  const sign = sort.direction === 'asc' ? 1 : -1;
  // Array.prototype.sort is stable, which keeps equal values in place.
  return copy.sort((a, b) => {
    const x = fieldText((a as Record<string, unknown>)[sort.key]);
    const y = fieldText((b as Record<string, unknown>)[sort.key]);
    return x < y ? -sign : x > y ? sign : 0;
  });
}
