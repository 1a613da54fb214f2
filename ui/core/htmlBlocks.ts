// How the elements of an answer's HTML stand in its text, for every way an answer is written
// out as text (plain text for the clipboard, Markdown for a note).

/** Blocks set apart from what is around them by a blank line. */
export const SPACED_BLOCKS: ReadonlySet<string> = new Set([
  'P',
  'H1',
  'H2',
  'H3',
  'H4',
  'H5',
  'H6',
  'PRE',
  'TABLE',
  'UL',
  'OL',
  'BLOCKQUOTE',
  'HR',
  'FIGURE',
  'DL',
  'DETAILS',
]);

/** Blocks that only begin on a line of their own. */
export const LINE_BLOCKS: ReadonlySet<string> = new Set([
  'ADDRESS',
  'ARTICLE',
  'ASIDE',
  'DD',
  'DIV',
  'DT',
  'FIGCAPTION',
  'FOOTER',
  'HEADER',
  'LI',
  'MAIN',
  'SECTION',
  'SUMMARY',
  'TBODY',
  'THEAD',
  'TFOOT',
  'TR',
]);

/** Whether an element (by its upper-case tag name) is a block of either kind. */
export function isBlock(tag: string): boolean {
  return SPACED_BLOCKS.has(tag) || LINE_BLOCKS.has(tag);
}

/** Elements whose content is never part of the text a reader sees. */
export const TEXTLESS: ReadonlySet<string> = new Set([
  'SCRIPT',
  'STYLE',
  'TEMPLATE',
  'BUTTON',
  'NOSCRIPT',
  'IFRAME',
  'OBJECT',
]);
