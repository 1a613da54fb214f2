/** A random version-4 UUID in lower-case 8-4-4-4-12 form. */
function newDeviceId(): string {
  if (typeof crypto.randomUUID === 'function') return crypto.randomUUID();
  // randomUUID exists only in secure contexts; build the same form from random bytes.
  const bytes = crypto.getRandomValues(new Uint8Array(16));
  bytes[6] = (bytes[6] & 0x0f) | 0x40;
  bytes[8] = (bytes[8] & 0x3f) | 0x80;
  const hex = Array.from(bytes, (b) => b.toString(16).padStart(2, '0')).join('');
  return `${hex.slice(0, 8)}-${hex.slice(8, 12)}-${hex.slice(12, 16)}-${hex.slice(16, 20)}-${hex.slice(20)}`;
}

/** The stored device identifier, created and stored at once when there is none. */
export function takeDeviceId(): string {
  const stored = localStorage.getItem('deviceid');
  if (stored) return stored;
  const created = newDeviceId();
  localStorage.setItem('deviceid', created);
  return created;
}
