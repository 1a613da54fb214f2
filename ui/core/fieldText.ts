/**
 * A field of a service record shown as text: nothing for a missing one, a string, number or
 * flag as it is, anything else as JSON (never "[object Object]").
 */
export function fieldText(value: unknown): string {
  if (value === undefined || value === null) return '';
  if (typeof value === 'string') return value;
  if (typeof value === 'number' || typeof value === 'boolean' || typeof value === 'bigint') {
    return String(value);
  }
  return JSON.stringify(value) ?? '';
}
