import { deserializeMd } from '@platejs/markdown';
import type { Descendant, SlateEditor } from 'platejs';
import { isElement, isText, type DocumentNode, type ElementNode } from '../documentFormat';
import { withoutBlockSyntax } from '../suggestion/plainText';

/** The marks an inline answer keeps; the model's other formatting is dropped. */
const INLINE_MARKS = ['bold', 'italic', 'code'] as const;

/**
 * The answer read as Markdown blocks, lists as the editor's own list items (not nested lists).
 * An empty answer gives no blocks.
 */
export function answerBlocks(editor: SlateEditor, markdown: string): ElementNode[] {
  if (markdown.trim() === '') return [];
  const blocks = deserializeMd(editor, markdown, { withoutMdx: true, rules: {} });
  return (blocks as unknown[]).filter(isElement) as ElementNode[];
}

/** Text and links only, each text with the inline marks it keeps and the `ai` mark. */
function keepInline(nodes: DocumentNode[]): DocumentNode[] {
  const out: DocumentNode[] = [];
  for (const node of nodes) {
    if (isText(node)) {
      const leaf: Record<string, unknown> = { text: node.text, ai: true };
      for (const mark of INLINE_MARKS) if (node[mark]) leaf[mark] = true;
      out.push(leaf as DocumentNode);
    } else if (isElement(node) && node.type === 'a' && typeof node.url === 'string') {
      out.push({ type: 'a', url: node.url, children: keepInline(node.children) });
    } else if (isElement(node)) {
      out.push(...keepInline(node.children));
    }
  }
  return out;
}

const firstInlineBlock = (blocks: DocumentNode[]): ElementNode | undefined => {
  for (const block of blocks) {
    if (!isElement(block)) continue;
    if (block.children.some((c) => isText(c))) return block;
    const inner = firstInlineBlock(block.children);
    if (inner) return inner;
  }
  return undefined;
};

/**
 * A finished answer as the inline content a continuation inserts: the white space at its ends as
 * plain text, and of the rest, stripped of block syntax, only the first paragraph's text, links,
 * bold, italic and code. Every text carries the `ai` mark.
 */
export function answerInline(editor: SlateEditor, answer: string): Descendant[] {
  const [, lead, core, trail] = /^(\s*)([\s\S]*?)(\s*)$/.exec(answer)!;
  const body = withoutBlockSyntax(core).trim();
  const first = body ? firstInlineBlock(answerBlocks(editor, body)) : undefined;
  const nodes: DocumentNode[] = [];
  if (lead) nodes.push({ text: lead, ai: true });
  if (first) nodes.push(...keepInline(first.children));
  if (trail) nodes.push({ text: trail, ai: true });
  return nodes.filter((n) => !isText(n) || n.text !== '');
}
