import {
  isElement,
  isText,
  type DocumentNode,
  type ElementNode,
  type TextNode,
} from '../documentFormat';
import { fieldText } from '../../../core/fieldText';

/**
 * The Markdown the assistant sends as context for blocks of the document. It is deliberately
 * plain: one rendering per block run together, the marks the model can read, nothing else.
 */

const HEADING = /^h([1-6])$/;
const BULLETS = new Set(['disc', 'circle', 'square']);

/** A text leaf with its marks written around it, white space at its ends kept outside. */
function markedText(leaf: TextNode): string {
  const match = /^(\s*)([\s\S]*?)(\s*)$/.exec(leaf.text)!;
  const [, before, core, after] = match;
  if (core === '') return leaf.text;
  let out = core;
  const { bold, italic, strikethrough, code } = leaf;
  if (bold && italic && strikethrough) out = `~~***${out}***~~`;
  else if (bold && italic) out = `***${out}***`;
  else {
    if (bold) out = `**${out}**`;
    if (italic) out = `_${out}_`;
    if (strikethrough) out = `~~${out}~~`;
  }
  if (code) out = `\`${out}\``;
  return before + out + after;
}

/** The text of a node's children: marked leaves, links as Markdown links, blocks rendered. */
function inlineText(children: DocumentNode[]): string {
  let out = '';
  for (const child of children) {
    if (isText(child)) out += markedText(child);
    else if (isElement(child)) out += renderNode(child);
  }
  return out;
}

const plainText = (nodes: unknown): string =>
  Array.isArray(nodes)
    ? nodes.map((n) => (isText(n) ? n.text : isElement(n) ? plainText(n.children) : '')).join('')
    : '';

function listItem(block: ElementNode): string {
  const indent = typeof block.indent === 'number' ? block.indent : 1;
  const pad = '  '.repeat(Math.max(0, indent - 1));
  const marker = BULLETS.has(block.listStyleType as string)
    ? '-'
    : `${indent > 1 ? ' ' : ''}${typeof block.listStart === 'number' ? block.listStart : 1}.`;
  const single = block.children.length === 1 && isText(block.children[0]);
  return `${pad}${marker} ${inlineText(block.children)}${single ? '\n' : ''}`;
}

function renderNode(node: ElementNode): string {
  if (node.listStyleType) return listItem(node);
  const heading = HEADING.exec(node.type);
  if (heading) return `\n${'#'.repeat(Number(heading[1]))} ${inlineText(node.children)}\n`;
  switch (node.type) {
    case 'p': {
      const text = inlineText(node.children);
      return `\n${text === '' ? '<br>' : text}\n`;
    }
    case 'blockquote':
      return `\n> ${inlineText(node.children)}\n`;
    case 'code_block':
      return `\n\`\`\`\n${node.children.map((line) => plainText([line])).join('')}\n\`\`\`\n`;
    case 'hr':
      return '\n---\n';
    case 'img':
      return `\n![${plainText(node.caption)}](${fieldText(node.url)})\n`;
    case 'a':
      return `[${inlineText(node.children)}](${fieldText(node.url)})`;
    default:
      return inlineText(node.children);
  }
}

const isEmptyParagraph = (node: ElementNode) =>
  node.type === 'p' &&
  !node.listStyleType &&
  plainText(node.children) === '' &&
  node.children.every(isText);

/** The blocks as Markdown; a document that is one empty paragraph is nothing. */
export function blocksToMarkdown(blocks: ElementNode[]): string {
  if (blocks.length === 1 && isEmptyParagraph(blocks[0])) return '';
  return blocks.map(renderNode).join('').trim();
}
