// Build-time settings of the interface.

// Empty means the interface's own origin: the desktop host embeds the service there, and the
// standalone service serves the built interface at the same origin.
export const SERVICE_BASE: string = import.meta.env.VITE_SERVICE_BASE ?? '';

// Application identifier of the captcha service (32 hexadecimal characters).
export const CAPTCHA_ID: string =
  import.meta.env.VITE_CAPTCHA_ID ?? '4f3a9c1e7b2d4e6f8a0b1c2d3e4f5a6b';

/** Full address of a service path such as "/api/vip/login". */
export function serviceUrl(path: string): string {
  return SERVICE_BASE + path;
}
