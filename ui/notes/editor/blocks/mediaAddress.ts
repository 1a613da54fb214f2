/** The address inside a pasted inline-frame snippet (its src attribute), or the text itself. */
function addressFromSnippet(input: string): string {
  const text = input.trim();
  if (!/^<iframe[\s>]/i.test(text)) return text;
  const doc = new DOMParser().parseFromString(text, 'text/html');
  return doc.querySelector('iframe')?.getAttribute('src')?.trim() ?? '';
}

const isHttp = (text: string) => {
  try {
    const u = new URL(text);
    return u.protocol === 'http:' || u.protocol === 'https:';
  } catch {
    return false;
  }
};

/**
 * The address typed into "Edit link" that may be stored, or null when it may not: an image takes
 * an http(s) address or a data URL of an image; embedded media an http(s) address, also when
 * pasted as an inline-frame snippet.
 */
export function editedAddress(kind: 'img' | 'media_embed', input: string): string | null {
  if (kind === 'img') {
    const text = input.trim();
    return /^data:image\//i.test(text) || isHttp(text) ? text : null;
  }
  const address = addressFromSnippet(input);
  return address && isHttp(address) ? address : null;
}
