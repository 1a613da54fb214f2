const SPECIAL = /[.*+?^${}()|[\]\\]/g;

const KEYWORD_STYLE = 'background-color: yellow;';

// Text inside these is not shown as text, or is rebuilt by another step.
const SKIPPED = new Set(['SCRIPT', 'STYLE', 'TEXTAREA', 'NOSCRIPT']);

/**
 * Wraps every case-insensitive, literal occurrence of `keyword` in the text under `root` in a
 * yellow span. Only text is marked: tag names, attribute values and entities stay as they are,
 * so a short keyword cannot break the markup or an address.
 */
export function highlightKeywordIn(root: Node, keyword: string): void {
  if (!keyword) return;
  const doc = root.ownerDocument ?? (root as Document);
  const pattern = new RegExp(keyword.replace(SPECIAL, '\\$&'), 'gi');
  const walker = doc.createTreeWalker(root, NodeFilter.SHOW_TEXT, {
    acceptNode: (node) =>
      node.parentElement && SKIPPED.has(node.parentElement.nodeName)
        ? NodeFilter.FILTER_REJECT
        : NodeFilter.FILTER_ACCEPT,
  });
  const texts: Text[] = [];
  for (let node = walker.nextNode(); node; node = walker.nextNode()) texts.push(node as Text);
  for (const text of texts) {
    const value = text.data;
    pattern.lastIndex = 0;
    if (!pattern.test(value)) continue;
    pattern.lastIndex = 0;
    const pieces = doc.createDocumentFragment();
    let from = 0;
    for (const match of value.matchAll(pattern)) {
      const at = match.index;
      if (at > from) pieces.append(value.slice(from, at));
      const mark = doc.createElement('span');
      mark.setAttribute('style', KEYWORD_STYLE);
      mark.textContent = match[0];
      pieces.append(mark);
      from = at + match[0].length;
    }
    if (from < value.length) pieces.append(value.slice(from));
    text.replaceWith(pieces);
  }
}
