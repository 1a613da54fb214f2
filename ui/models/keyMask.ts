/** The only way a provider key is ever displayed: never more than its first and last four. */
export function maskKey(key: unknown): string {
  if (typeof key !== 'string' || key === '') return '未设置';
  if (key.length > 8) return `${key.slice(0, 4)}******${key.slice(-4)}`;
  return '****';
}
