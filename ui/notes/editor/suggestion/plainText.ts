// Markdown that a suggestion may come back with, reduced to the plain words it stands for: a
// suggestion continues one line of text, so neither block nor inline formatting survives.

const FENCED_CODE = /^[ \t]*(```|~~~)[^\n]*\n[\s\S]*?(?:\n[ \t]*\1[^\n]*|$)(?:\n|$)/gm;
const RULE_LINE = /^[ \t]*([-*_])([ \t]*\1){2,}[ \t]*$\n?/gm;
const HEADING_MARKER = /^[ \t]*#{1,6}[ \t]+/gm;
const QUOTE_MARKER = /^[ \t]*(>[ \t]?)+/gm;
const LIST_MARKER = /^[ \t]*(?:[-*+]|\d+[.)])[ \t]+/gm;
const LINE_BREAK_TAG = /<br\s*\/?>/gi;

/** Heading and quotation markers, rule lines, list markers and fenced code (with its content). */
export function withoutBlockSyntax(text: string): string {
  return text
    .replace(FENCED_CODE, '')
    .replace(RULE_LINE, '')
    .replace(HEADING_MARKER, '')
    .replace(QUOTE_MARKER, '')
    .replace(LIST_MARKER, '')
    .replace(LINE_BREAK_TAG, '\n');
}

const IMAGE_OR_LINK = /!?\[([^\]]*)\]\([^)]*\)/g;
const STARS = /(\*{1,3})(\S(?:[\s\S]*?\S)?)\1/g;
// Underscores inside a word ("snake_case") are not emphasis.
const UNDERSCORES = /(?<![\p{L}\p{N}_])(_{1,3})(\S(?:[\s\S]*?\S)?)\1(?![\p{L}\p{N}_])/gu;
const STRIKE = /~~(\S(?:[\s\S]*?\S)?)~~/g;
const BACKQUOTES = /`+/g;
const ENTITIES: Record<string, string> = { nbsp: '\u00a0', lt: '<', gt: '>', amp: '&' };
const ENTITY = /&(nbsp|lt|gt|amp);/g;

/** Bold, italic and strikethrough markers, link syntax reduced to its text, backquotes. */
export function withoutInlineSyntax(text: string): string {
  let previous: string;
  let out = text.replace(IMAGE_OR_LINK, '$1');
  // Nested markers ("**_a_**") come off one layer per pass.
  do {
    previous = out;
    out = out.replace(STARS, '$2').replace(UNDERSCORES, '$2').replace(STRIKE, '$1');
  } while (out !== previous);
  // Entities last, so "&amp;lt;" reads "&lt;" and not "<".
  return out.replace(BACKQUOTES, '').replace(ENTITY, (_, name: string) => ENTITIES[name]);
}

/** The suggestion shown for a reply: block syntax off first, then inline syntax and entities. */
export function plainSuggestion(reply: string): string {
  return withoutInlineSyntax(withoutBlockSyntax(reply));
}
