import { isElement, isText, type DocumentNode, type TextNode } from '../editor/documentFormat';

/** The marks Markdown can carry; other marks are dropped on the way in and out. */
const MARKDOWN_MARKS = ['bold', 'italic', 'strikethrough', 'code'] as const;

const LINK_SCHEMES = /^(https?:|mailto:|tel:)/i;

/** Links keep only addresses a note may open: http, https, mailto and tel. */
export const isSafeLinkUrl = (url: unknown): url is string =>
  typeof url === 'string' && LINK_SCHEMES.test(url.trim());

/** Images keep only web addresses and embedded image data. */
export const isSafeImageUrl = (url: unknown): url is string =>
  typeof url === 'string' && /^(https?:|data:image\/)/i.test(url.trim());

/** The text of nodes as a reader sees it; inline elements of the editor read as their text. */
export function plainText(nodes: unknown): string {
  if (!Array.isArray(nodes)) return '';
  let out = '';
  for (const node of nodes) {
    if (isText(node)) out += node.text;
    else if (isElement(node)) {
      if (node.type === 'mention' && typeof node.value === 'string') out += `@${node.value}`;
      else if (node.type === 'date' && typeof node.date === 'string') out += node.date;
      else if (node.type === 'inline_equation' && typeof node.texExpression === 'string')
        out += `$${node.texExpression}$`;
      else out += plainText(node.children);
    }
  }
  return out;
}

export const textLeaf = (text: string, marks: Partial<Record<string, unknown>> = {}): TextNode => {
  const leaf: TextNode = { text };
  for (const mark of MARKDOWN_MARKS) if (marks[mark] === true) leaf[mark] = true;
  return leaf;
};

const sameMarks = (a: TextNode, b: TextNode) =>
  MARKDOWN_MARKS.every((mark) => Boolean(a[mark]) === Boolean(b[mark]));

/**
 * An inline run in the form the editor keeps: neighbouring texts with the same marks merged,
 * a text at both ends and between two inline elements, never empty.
 */
export function normalInline(nodes: DocumentNode[]): DocumentNode[] {
  const out: DocumentNode[] = [];
  for (const node of nodes) {
    const last = out[out.length - 1];
    if (isText(node)) {
      if (last && isText(last) && (sameMarks(last, node) || last.text === '')) {
        out[out.length - 1] = last.text === '' ? node : { ...last, text: last.text + node.text };
      } else if (!(node.text === '' && last && isText(last))) out.push(node);
    } else {
      if (!last || !isText(last)) out.push({ text: '' });
      out.push(node);
    }
  }
  const last = out[out.length - 1];
  if (!last || !isText(last)) out.push({ text: '' });
  return out;
}
