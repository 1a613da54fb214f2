import { serializeMd } from '@platejs/markdown';
import {
  INLINE_TYPES,
  isElement,
  isText,
  type DocumentNode,
  type ElementNode,
  type TextNode,
} from '../editor/documentFormat';
import { splitMath } from './mathSpans';
import { isSafeLinkUrl, normalInline, plainText, textLeaf } from './inlineContent';
import { markdownEditor } from './markdownEditor';

/**
 * A document as Markdown: headings, paragraphs with bold, italic, strikethrough, code and links,
 * bulleted, numbered and to-do lists with their indent, code blocks with their language, tables,
 * quotations, rules, images as links, math as the `$…$`/`$$…$$` it was written as. Any other
 * block is written as its text.
 */
export function documentToMarkdown(content: unknown): string {
  const blocks = Array.isArray(content) ? content.filter(isElement) : [];
  const value = blocks.flatMap(writable);
  if (value.length === 0) return '';
  return (
    serializeMd(markdownEditor(), {
      value: value,
      preserveEmptyParagraphs: false,
    }).trim() + '\n'
  );
}

const HEADING = /^h[1-6]$/;
const BULLETED = new Set(['disc', 'circle', 'square']);
const DISPLAY_MATH = /^\$\$([\s\S]+?)\$\$$/;

/** Text with its TeX spans as math nodes, so that they are written without escapes. */
function withMath(leaf: TextNode): DocumentNode[] {
  if (leaf.code || !leaf.text.includes('$')) return [leaf];
  return splitMath(leaf.text).map((part) =>
    part.math
      ? {
          type: 'inline_equation',
          texExpression: part.text.replace(/^\$\$?|\$\$?$/g, ''),
          children: [{ text: '' }],
        }
      : { ...leaf, text: part.text },
  );
}

/** Inline content with the Markdown marks, links, and the editor's chips as their text. */
function inline(children: DocumentNode[]): DocumentNode[] {
  const out: DocumentNode[] = [];
  for (const child of children) {
    if (isText(child)) out.push(...withMath(textLeaf(child.text, child)));
    else if (!isElement(child)) continue;
    else if (child.type === 'a' && isSafeLinkUrl(child.url)) {
      const texts = child.children.filter(isText).map((t) => textLeaf(t.text, t));
      out.push({ type: 'a', url: child.url, children: normalInline(texts) });
    } else out.push(textLeaf(plainText([child])));
  }
  return normalInline(out);
}

function listFields(node: ElementNode): Record<string, unknown> {
  const style = node.listStyleType;
  if (typeof style !== 'string') return {};
  const indent = typeof node.indent === 'number' && node.indent >= 1 ? node.indent : 1;
  if (style === 'todo') return { listStyleType: 'todo', indent, checked: node.checked === true };
  if (BULLETED.has(style)) return { listStyleType: 'disc', indent };
  const fields: Record<string, unknown> = { listStyleType: 'decimal', indent };
  if (typeof node.listStart === 'number') fields.listStart = node.listStart;
  return fields;
}

const isEmpty = (nodes: DocumentNode[]) => nodes.every((n) => isText(n) && n.text.trim() === '');

function textBlock(type: string, node: ElementNode): ElementNode[] {
  const children = inline(node.children);
  const list = listFields(node);
  if (isEmpty(children) && !list.listStyleType) return [];
  const whole = plainText(node.children).trim();
  const display = DISPLAY_MATH.exec(whole);
  if (type === 'p' && display && !list.listStyleType) {
    return [{ type: 'equation', texExpression: display[1].trim(), children: [{ text: '' }] }];
  }
  return [{ type, ...list, children }];
}

/** A table cell as one line of inline content: GFM cells cannot hold blocks. */
function cell(node: ElementNode): ElementNode {
  const parts: DocumentNode[] = [];
  for (const block of node.children.filter(isElement).flatMap(writable)) {
    if (parts.length > 0) parts.push(textLeaf(' '));
    if (block.type === 'p' || HEADING.test(block.type)) parts.push(...block.children);
    else parts.push(textLeaf(plainText([block])));
  }
  return {
    type: node.type === 'th' ? 'th' : 'td',
    children: [{ type: 'p', children: normalInline(parts) }],
  };
}

/** Items of the pasted nested lists as the list paragraphs Markdown is written from. */
function classicList(node: ElementNode, depth: number): ElementNode[] {
  const style = node.type === 'ol' ? 'decimal' : 'disc';
  const out: ElementNode[] = [];
  let number = 1;
  for (const item of node.children.filter(isElement)) {
    for (const part of item.type === 'li' ? item.children.filter(isElement) : [item]) {
      if (part.type === 'ul' || part.type === 'ol') out.push(...classicList(part, depth + 1));
      else {
        const fields: Record<string, unknown> = { listStyleType: style, indent: depth };
        if (style === 'decimal' && number > 1) fields.listStart = number;
        number++;
        out.push({ type: 'p', ...fields, children: inline(part.children) });
      }
    }
  }
  return out;
}

/** One document block as the blocks the Markdown writer knows. */
function writable(node: ElementNode): ElementNode[] {
  if (node.type === 'p' || HEADING.test(node.type)) return textBlock(node.type, node);
  switch (node.type) {
    case 'blockquote': {
      if (plainText(node.children).trim() === '') return [];
      return [{ type: 'blockquote', children: [{ type: 'p', children: inline(node.children) }] }];
    }
    case 'code_block': {
      const lines = node.children.map((line) =>
        plainText(isElement(line) ? line.children : [line]),
      );
      return [
        {
          type: 'code_block',
          ...(typeof node.lang === 'string' && node.lang !== 'text' ? { lang: node.lang } : {}),
          children: lines.map((text) => ({ type: 'code_line', children: [{ text }] })),
        },
      ];
    }
    case 'table': {
      const rows = node.children.filter(isElement).map((row) => ({
        type: 'tr',
        children: row.children.filter(isElement).map(cell),
      }));
      return rows.length > 0 ? [{ type: 'table', children: rows }] : [];
    }
    case 'hr':
      return [{ type: 'hr', children: [{ text: '' }] }];
    case 'img':
    case 'media_embed': {
      if (typeof node.url !== 'string' || node.url === '') return [];
      const caption = plainText(node.caption).trim();
      const label = caption || (node.type === 'img' ? '图片' : '视频');
      return [
        {
          type: 'p',
          children: normalInline([{ type: 'a', url: node.url, children: [{ text: label }] }]),
        },
      ];
    }
    case 'action_item':
      return textBlock('p', { ...node, listStyleType: 'todo', indent: 1 });
    case 'column_group':
    case 'column':
      return node.children.filter(isElement).flatMap(writable);
    case 'ul':
    case 'ol':
      return classicList(node, 1);
    default: {
      // Toggles, tables of contents, drawings and anything else: what they say, if anything.
      const blocks = node.children.filter(
        (c): c is ElementNode => isElement(c) && !INLINE_TYPES.has(c.type),
      );
      if (blocks.length > 0) return blocks.flatMap(writable);
      return textBlock('p', { type: 'p', indent: node.indent, children: node.children });
    }
  }
}
