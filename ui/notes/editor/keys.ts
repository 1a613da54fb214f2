import { unwrapCodeBlock } from '@platejs/code-block';
import { isHotkey, PathApi, type Path, type SlateEditor, type TElement } from 'platejs';
import { createPlatePlugin } from 'platejs/react';
import { VOID_TYPES } from './documentFormat';

const HEADINGS = new Set(['h1', 'h2', 'h3', 'h4', 'h5', 'h6']);
const LIST_FIELDS = ['listStyleType', 'indent', 'listStart', 'listRestart', 'checked'];

const emptyParagraph = () => ({ type: 'p', children: [{ text: '' }] });

/** An empty paragraph before or after the top-level block holding the cursor, cursor inside it. */
export function insertParagraphBeside(editor: SlateEditor, before: boolean) {
  const top = editor.api.block({ highest: true });
  if (!top) return;
  const at = before ? top[1] : PathApi.next(top[1]);
  editor.tf.insertNodes(emptyParagraph(), { at, select: true });
}

/** Enter in an empty list item: one level up, and out of the list from level 1. */
function outdentEmptyListItem(editor: SlateEditor, node: TElement, path: Path): boolean {
  if (!node.listStyleType || !editor.api.isEmpty(node)) return false;
  const indent = (node.indent as number | undefined) ?? 1;
  if (indent > 1) editor.tf.setNodes({ indent: indent - 1 }, { at: path });
  else editor.tf.unsetNodes(LIST_FIELDS, { at: path });
  return true;
}

/** Enter at the start or the end of a heading adds a paragraph above or below it. */
function breakAtHeadingEdge(editor: SlateEditor, node: TElement, path: Path): boolean {
  if (!HEADINGS.has(node.type) || !editor.selection || !editor.api.isCollapsed()) return false;
  if (editor.api.isEmpty(node)) return false;
  const point = editor.selection.anchor;
  if (editor.api.isStart(point, path)) {
    editor.tf.insertNodes(emptyParagraph(), { at: path });
    editor.tf.select(editor.api.start(PathApi.next(path)));
    return true;
  }
  if (editor.api.isEnd(point, path)) {
    editor.tf.insertNodes(emptyParagraph(), { at: PathApi.next(path), select: true });
    return true;
  }
  return false;
}

/** Backspace at a block's start right after a rule or an image selects that block. */
function selectVoidBefore(editor: SlateEditor): boolean {
  const { selection } = editor;
  if (!selection || !editor.api.isCollapsed()) return false;
  const block = editor.api.block();
  if (!block || !editor.api.isStart(selection.anchor, block[1])) return false;
  const previous = editor.api.previous({ at: block[1], sibling: true });
  if (!previous || !VOID_TYPES.has((previous[0] as TElement).type)) return false;
  editor.tf.select(previous[1]);
  return true;
}

/** Backspace at the start of a code block turns its lines into paragraphs. */
function unwrapCodeAtStart(editor: SlateEditor): boolean {
  const { selection } = editor;
  if (!selection || !editor.api.isCollapsed()) return false;
  const code = editor.api.above({ match: { type: 'code_block' } });
  if (!code || !editor.api.isStart(selection.anchor, code[1])) return false;
  unwrapCodeBlock(editor);
  return true;
}

/** The keys of the table that are not a block's own rules. */
export const BlockKeysPlugin = createPlatePlugin({
  key: 'blockKeys',
  handlers: {
    onKeyDown: ({ editor, event }) => {
      if (isHotkey('mod+shift+enter', event)) {
        event.preventDefault();
        insertParagraphBeside(editor, true);
        return true;
      }
      if (isHotkey('mod+enter', event)) {
        event.preventDefault();
        insertParagraphBeside(editor, false);
        return true;
      }
      return false;
    },
  },
}).overrideEditor(({ editor, tf: { insertBreak, deleteBackward } }) => ({
  transforms: {
    insertBreak() {
      const block = editor.api.block();
      if (block) {
        const [node, path] = block as [TElement, Path];
        if (outdentEmptyListItem(editor, node, path)) return;
        if (breakAtHeadingEdge(editor, node, path)) return;
      }
      insertBreak();
    },
    deleteBackward(unit) {
      if (unwrapCodeAtStart(editor)) return;
      if (selectVoidBefore(editor)) return;
      deleteBackward(unit);
    },
  },
}));
