const SPECIAL = /[.*+?^${}()|[\]\\]/g;

/**
 * Wraps every case-insensitive occurrence of `keyword` in `html` in a yellow span. The whole
 * string is searched, markup included, so a short keyword can also match inside tags.
 */
export function highlightKeyword(html: string, keyword: string): string {
  if (!keyword) return html;
  const pattern = new RegExp(keyword.replace(SPECIAL, '\\$&'), 'gi');
  return html.replace(
    pattern,
    (match) => `<span style="background-color: yellow;">${match}</span>`,
  );
}
