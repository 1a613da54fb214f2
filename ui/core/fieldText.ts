/**
 * A field of a service record shown as text: nothing for a missing one, a number or a string as
 * it is, anything else as JSON (never "[object Object]").
 */
export function fieldText(value: unknown): string {
  if (value === undefined || value === null) return '';
  return typeof value === 'object' ? JSON.stringify(value) : String(value);
}
