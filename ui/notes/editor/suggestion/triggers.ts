import { NodeApi, RangeApi, type SlateEditor } from 'platejs';

/**
 * Whether a change of the selection asks for a suggestion: none is shown, the editor has the
 * focus, and the cursor's block has text that ends with a space (the user finished a word).
 */
export function asksAfterSelectionChange(
  editor: SlateEditor,
  { shown, focused }: { shown: boolean; focused: boolean },
): boolean {
  if (shown || !focused || !editor.selection) return false;
  const block = editor.api.block();
  if (!block) return false;
  const text = NodeApi.string(block[0]);
  return text !== '' && text.endsWith(' ');
}

/** A suggestion continues a block, so it is asked for only with the cursor at a block's end. */
export function cursorAtBlockEnd(editor: SlateEditor): boolean {
  const { selection } = editor;
  if (!selection || RangeApi.isExpanded(selection)) return false;
  const block = editor.api.block();
  return !!block && editor.api.isEnd(selection.anchor, block[1]);
}
