// Which link addresses in message HTML may stay live. A model's answer is text that a prompt
// hidden in a pasted document can steer, so a link may only lead to a web page, a mail or a
// phone number; anything else (javascript:, data:, vbscript:, file:, custom schemes) is dropped.

const LIVE_SCHEMES = new Set(['http', 'https', 'mailto', 'tel']);

// Browsers drop tabs and line breaks anywhere in an address and control characters and
// spaces at its ends before they read the scheme ("java\tscript:" is javascript:), so the
// check must see the address the way the browser will.
const REMOVED_ANYWHERE = /[\t\n\r]/g;
// eslint-disable-next-line no-control-regex -- the control characters are what this must find
const TRIMMED_AT_ENDS = /^[\u0000-\u0020]+|[\u0000-\u0020]+$/g;
const SCHEME = /^([a-z][a-z0-9+.-]*):/i;

/** The scheme the browser will read from `address`, in lower case, or null for a relative one. */
export function schemeOf(address: string): string | null {
  const cleaned = address.replace(REMOVED_ANYWHERE, '').replace(TRIMMED_AT_ENDS, '');
  const match = SCHEME.exec(cleaned);
  return match ? match[1].toLowerCase() : null;
}

/**
 * Whether a link to `address` may stay clickable: http, https, mailto and tel addresses, and
 * relative ones (such as "#note-1") that stay on the interface's own origin. An empty address
 * would reload the page, so it is not a link either.
 */
export function isLiveLinkUrl(address: string): boolean {
  if (address.replace(TRIMMED_AT_ENDS, '') === '') return false;
  const scheme = schemeOf(address);
  return scheme === null || LIVE_SCHEMES.has(scheme);
}

/**
 * Whether an image may be loaded from `address` by itself: only data and blob addresses,
 * which stay on this machine (the user's own attachments). An image from anywhere else could
 * carry conversation text out in its address the moment it is shown.
 */
export function isLocalImageUrl(address: string): boolean {
  const scheme = schemeOf(address);
  return scheme === 'data' || scheme === 'blob';
}
