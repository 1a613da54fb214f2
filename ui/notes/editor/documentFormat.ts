import { createSlatePlugin, NodeIdPlugin } from 'platejs';

/**
 * The stored form of a note document: the editor's value exactly as the service keeps it as
 * `view_content`. Element nodes carry `type`, `children`, an optional `id` and their own fields;
 * text leaves carry `text` and the marks that are on. This module holds the types, the element id
 * rule and the pure clean-ups applied when a document opens and before its value leaves the editor.
 */

export interface TextNode {
  text: string;
  [mark: string]: unknown;
}

export interface ElementNode {
  type: string;
  children: DocumentNode[];
  id?: string;
  [field: string]: unknown;
}

export type DocumentNode = ElementNode | TextNode;
export type DocumentValue = ElementNode[];

export const isText = (node: unknown): node is TextNode =>
  typeof node === 'object' && node !== null && typeof (node as TextNode).text === 'string';

export const isElement = (node: unknown): node is ElementNode =>
  typeof node === 'object' &&
  node !== null &&
  typeof (node as ElementNode).type === 'string' &&
  Array.isArray((node as ElementNode).children);

/** Element types whose only child is the empty text. */
export const VOID_TYPES = new Set([
  'hr',
  'toc',
  'img',
  'media_embed',
  'excalidraw',
  'date',
  'mention',
  'mention_input',
  'slash_input',
  'emoji_input',
]);

/** Inline element types (everything else is a block). */
export const INLINE_TYPES = new Set([
  'a',
  'date',
  'mention',
  'mention_input',
  'slash_input',
  'emoji_input',
]);

/** Nodes that exist only while their menu is open. */
const TRANSIENT_TYPES = new Set(['mention_input', 'slash_input', 'emoji_input']);

/**
 * A new element id: the first five base-36 digits after the point of a random fraction. A
 * fraction that happens to have fewer digits gives a shorter id, which the format allows.
 */
export function newElementId(random: () => number = Math.random): string {
  return random().toString(36).slice(2, 7);
}

const emptyParagraph = (): ElementNode => ({ type: 'p', children: [{ text: '' }] });

/**
 * The value a stored content opens as, when it is already nodes: an empty or missing content
 * opens as one empty paragraph (without an id). A string content is HTML and is read by the
 * editor's HTML reading instead, so it is returned as is.
 */
export function openedValue(content: unknown): DocumentValue | string {
  if (typeof content === 'string') return content.trim() === '' ? [emptyParagraph()] : content;
  if (!Array.isArray(content)) return [emptyParagraph()];
  const blocks = content.filter(isElement);
  return blocks.length > 0 ? blocks : [emptyParagraph()];
}

/** Comment marks that only live while a comment is being written or pointed at. */
const isTransientCommentMark = (key: string) =>
  key === 'comment_draft' || key === 'commentTransient';

const hasCommentId = (node: TextNode) =>
  Object.keys(node).some((k) => k.startsWith('comment_') && !isTransientCommentMark(k));

/** Elements already cleaned, by identity: frozen elements (those in the store) never change. */
const cleanedElements = new WeakMap<ElementNode, ElementNode>();

/**
 * The value as it is handed out and saved: `*_input` nodes are removed (their text is kept out as
 * well: a menu that is open has not typed anything into the document yet) and draft comment
 * marks are dropped. Returns the same array when nothing transient is found, so the common case
 * makes no copies; blocks unchanged since the last change are not walked again.
 */
export function withoutTransient(value: DocumentValue): DocumentValue {
  return cleanChildren(value) as DocumentValue;
}

function cleanElement(element: ElementNode): ElementNode {
  const known = cleanedElements.get(element);
  if (known) return known;
  const inner = cleanChildren(element.children);
  const cleaned = inner === element.children ? element : { ...element, children: inner };
  if (Object.isFrozen(element)) cleanedElements.set(element, cleaned);
  return cleaned;
}

function cleanChildren(children: DocumentNode[]): DocumentNode[] {
  const out: DocumentNode[] = [];
  let local = false;
  for (const child of children) {
    if (isElement(child)) {
      if (TRANSIENT_TYPES.has(child.type)) {
        local = true;
        continue;
      }
      const cleaned = cleanElement(child);
      if (cleaned !== child) local = true;
      out.push(cleaned);
    } else if (isText(child)) {
      const keys = Object.keys(child).filter(isTransientCommentMark);
      if (keys.length > 0) {
        local = true;
        const copy: TextNode = { ...child };
        for (const key of keys) delete copy[key];
        // "comment" says the text carries a comment; a draft alone is none.
        if (copy.comment && !hasCommentId(copy)) delete copy.comment;
        out.push(copy);
      } else out.push(child);
    }
  }
  return local ? mergeTexts(out) : children;
}

const sameMarks = (a: TextNode, b: TextNode) => {
  const ka = Object.keys(a).filter((k) => k !== 'text');
  const kb = Object.keys(b).filter((k) => k !== 'text');
  return ka.length === kb.length && ka.every((k) => a[k] === b[k]);
};

/** Adjacent text nodes with the same marks become one; an inline run keeps text at both ends. */
function mergeTexts(children: DocumentNode[]): DocumentNode[] {
  const out: DocumentNode[] = [];
  for (const child of children) {
    const last = out[out.length - 1];
    if (isText(child) && last && isText(last) && sameMarks(last, child)) {
      out[out.length - 1] = { ...last, text: last.text + child.text };
    } else out.push(child);
  }
  if (out.length === 0) out.push({ text: '' });
  return out;
}

/**
 * The normalisation the editor keeps on every change: void elements hold exactly the empty text,
 * and a mark that is off is absent rather than false. (Text at both ends of inline runs, merged
 * neighbours and the trailing paragraph come from the editor core and its trailing-block rule.)
 */
export const DocumentFormatPlugin = createSlatePlugin({
  key: 'documentFormat',
}).overrideEditor(({ editor, tf: { normalizeNode } }) => ({
  transforms: {
    normalizeNode(entry) {
      const [node, path] = entry;
      if (isElement(node) && VOID_TYPES.has(node.type)) {
        const only = node.children[0];
        if (node.children.length !== 1 || !isText(only) || only.text !== '') {
          editor.tf.withoutNormalizing(() => {
            for (let i = node.children.length - 1; i >= 0; i--) {
              editor.tf.removeNodes({ at: [...path, i], voids: true });
            }
            editor.tf.insertNodes({ text: '' }, { at: [...path, 0], voids: true });
          });
          return;
        }
      }
      if (isText(node)) {
        const off = Object.keys(node).filter(
          (k) => k !== 'text' && (node[k] === false || node[k] === null || node[k] === undefined),
        );
        if (off.length > 0) {
          editor.tf.unsetNodes(off, { at: path });
          return;
        }
      }
      normalizeNode(entry);
    },
  },
}));

/**
 * Element ids: five base-36 characters for every element the editor creates, a new one for the
 * second half of a split, an inserted element's own id kept unless the document already has it.
 * A loaded document keeps its elements as they are, with or without ids.
 */
export const DocumentNodeIdPlugin = NodeIdPlugin.configure({
  options: {
    idCreator: () => newElementId(),
    filterInline: false,
    filterText: true,
    reuseId: false,
  },
}).extend({ normalizeInitialValue: () => {} });
