import { deserializeMd } from '@platejs/markdown';
import {
  isElement,
  isText,
  newElementId,
  type DocumentNode,
  type ElementNode,
} from '../editor/documentFormat';
import { codeBlockLang } from './codeLanguage';
import { isSafeImageUrl, isSafeLinkUrl, normalInline, plainText, textLeaf } from './inlineContent';
import { markdownEditor } from './markdownEditor';

/**
 * Markdown read into document blocks: headings, paragraphs with their marks and links, lists as
 * the editor's list paragraphs (bulleted, numbered, to-do, with their indent), code blocks with
 * their language, tables, quotations, images, rules. Math stays as its `$…$`/`$$…$$` text. Raw
 * HTML, scripts and any syntax the document has no node for become plain text, never markup.
 */
export function markdownToBlocks(markdown: string): ElementNode[] {
  if (markdown.trim() === '') return [];
  let read: unknown[];
  try {
    read = deserializeMd(markdownEditor(), markdown, { withoutMdx: true });
  } catch (error) {
    // Text the reader cannot take is still the user's: keep it, paragraph by paragraph.
    console.error('Markdown 读取失败: ', error);
    return markdown
      .split(/\n\s*\n/)
      .filter((part) => part.trim() !== '')
      .map((part) => paragraph([textLeaf(part.trim())]));
  }
  return read.flatMap((node) => (isElement(node) ? toBlocks(node) : []));
}

const HEADING = /^h[1-6]$/;
const LIST_STYLES = new Set(['disc', 'decimal', 'todo']);

const paragraph = (children: DocumentNode[]): ElementNode => ({
  type: 'p',
  children: normalInline(children),
});

const textParagraph = (text: string): ElementNode[] =>
  text.trim() === '' ? [] : [paragraph([textLeaf(text)])];

const mathText = (tex: unknown, display: boolean) => {
  const body = typeof tex === 'string' ? tex : '';
  if (!display) return `$${body}$`;
  return body.includes('\n') ? `$$\n${body}\n$$` : `$$${body}$$`;
};

/** The list fields a paragraph or heading keeps: style, indent, number and to-do state. */
function listFields(node: ElementNode): Record<string, unknown> {
  const style = node.listStyleType;
  if (typeof style !== 'string' || !LIST_STYLES.has(style)) return {};
  const fields: Record<string, unknown> = {
    listStyleType: style,
    indent: typeof node.indent === 'number' && node.indent >= 1 ? node.indent : 1,
  };
  if (style === 'decimal' && typeof node.listStart === 'number' && node.listStart > 1)
    fields.listStart = node.listStart;
  if (style === 'todo') fields.checked = node.checked === true;
  return fields;
}

/** Inline content with only texts (Markdown marks) and safe links. */
function inline(children: DocumentNode[]): DocumentNode[] {
  const out: DocumentNode[] = [];
  for (const child of children) {
    if (isText(child)) out.push(textLeaf(child.text, child));
    else if (!isElement(child)) continue;
    else if (child.type === 'a' && isSafeLinkUrl(child.url)) {
      const texts = inline(child.children).filter(isText);
      out.push({ type: 'a', url: child.url, children: normalInline(texts) });
    } else if (child.type === 'inline_equation') {
      out.push(textLeaf(mathText(child.texExpression, false)));
    } else if (child.type === 'footnoteReference') {
      out.push(textLeaf(`[^${typeof child.identifier === 'string' ? child.identifier : ''}]`));
    } else if (child.type === 'img') {
      out.push(
        textLeaf(plainText(child.caption) || (typeof child.url === 'string' ? child.url : '')),
      );
    } else out.push(...inline(child.children));
  }
  return out;
}

/** A table cell's blocks; a cell is never empty. */
function cellBlocks(cell: ElementNode): ElementNode[] {
  const blocks = cell.children.flatMap((child) =>
    isElement(child)
      ? toBlocks(child)
      : isText(child)
        ? [paragraph([textLeaf(child.text, child)])]
        : [],
  );
  return blocks.length > 0 ? blocks : [paragraph([])];
}

function table(node: ElementNode): ElementNode[] {
  const rows = node.children.filter(isElement).map((row): ElementNode => ({
    type: 'tr',
    children: row.children.filter(isElement).map((cell): ElementNode => ({
      type: cell.type === 'th' ? 'th' : 'td',
      children: cellBlocks(cell),
    })),
  }));
  const full = rows.filter((row) => row.children.length > 0);
  return full.length > 0 ? [{ type: 'table', children: full }] : [];
}

/** One read node as the blocks the document keeps. */
function toBlocks(node: ElementNode): ElementNode[] {
  if (node.type === 'p' || HEADING.test(node.type)) {
    return [
      { type: node.type, ...listFields(node), children: normalInline(inline(node.children)) },
    ];
  }
  switch (node.type) {
    case 'blockquote': {
      // A quotation holds inline content; its paragraphs become lines.
      const lines: DocumentNode[] = [];
      node.children.forEach((child, index) => {
        if (index > 0) lines.push(textLeaf('\n'));
        if (isText(child)) lines.push(textLeaf(child.text, child));
        else if (isElement(child)) {
          const kept = toBlocks(child);
          kept.forEach((block, at) => {
            if (at > 0) lines.push(textLeaf('\n'));
            lines.push(
              ...(block.type === 'code_block'
                ? [textLeaf(plainText(block.children))]
                : inline(block.children)),
            );
          });
        }
      });
      return [{ type: 'blockquote', children: normalInline(lines) }];
    }
    case 'code_block': {
      const lines = node.children.map((line) =>
        plainText(isElement(line) ? line.children : [line]),
      );
      const lang = codeBlockLang(node.lang);
      return [
        {
          type: 'code_block',
          ...(lang ? { lang } : {}),
          children: (lines.length > 0 ? lines : ['']).map((text) => ({
            type: 'code_line',
            children: [{ text }],
          })),
        },
      ];
    }
    case 'table':
      return table(node);
    case 'hr':
      return [{ type: 'hr', children: [{ text: '' }] }];
    case 'img': {
      const caption = plainText(node.caption);
      if (!isSafeImageUrl(node.url)) return textParagraph(caption);
      return [
        {
          type: 'img',
          url: node.url,
          ...(caption ? { caption: [{ text: caption }] } : {}),
          children: [{ text: '' }],
        },
      ];
    }
    case 'equation':
      return textParagraph(mathText(node.texExpression, true));
    default:
      // Footnotes, raw HTML and whatever else the document has no node for: their text only.
      if (
        node.children.some(isElement) &&
        node.children.every((c) => !isText(c) || c.text === '')
      ) {
        const inner = node.children.filter(isElement);
        if (inner.every((c) => !isInlineLike(c))) return inner.flatMap(toBlocks);
      }
      return textParagraph(plainText(node.children));
  }
}

const isInlineLike = (node: ElementNode) =>
  node.type === 'a' || node.type === 'inline_equation' || node.type === 'footnoteReference';

/**
 * The blocks with an id on every element, none of them one of `taken` (the ids of the document
 * they join) or a repeat.
 */
export function withNewIds(
  blocks: ElementNode[],
  taken: Set<string> = new Set(),
  newId: () => string = newElementId,
): ElementNode[] {
  const give = (node: ElementNode): ElementNode => {
    let id = newId();
    while (id === '' || taken.has(id)) id = newId();
    taken.add(id);
    return {
      ...node,
      id,
      children: node.children.map((child) => (isElement(child) ? give(child) : child)),
    };
  };
  return blocks.map(give);
}

/** Every element id found in a document. */
export function idsOf(nodes: unknown, into: Set<string> = new Set()): Set<string> {
  if (!Array.isArray(nodes)) return into;
  for (const node of nodes) {
    if (!isElement(node)) continue;
    if (typeof node.id === 'string') into.add(node.id);
    idsOf(node.children, into);
  }
  return into;
}
