import type { SlateEditor, TElement } from 'platejs';
import { newElementId } from '../documentFormat';

/**
 * Block selection and dragging find blocks by `id`, but a loaded document may hold blocks without
 * one (a new document's first paragraph, content opened from HTML). Before the user selects or
 * drags, such top-level blocks (and the rows of top-level tables, which a selection may hold on
 * their own) get an id. This is kept out of the undo history: it changes nothing the user sees.
 */
export function ensureBlockIds(editor: SlateEditor) {
  const taken = new Set<string>();
  const missing: number[][] = [];
  editor.children.forEach((node, i) => {
    const block = node;
    if (typeof block.id === 'string') taken.add(block.id);
    else missing.push([i]);
    if (block.type === 'table') {
      block.children.forEach((row, j) => {
        const id = (row as TElement).id;
        if (typeof id === 'string') taken.add(id);
        else missing.push([i, j]);
      });
    }
  });
  if (missing.length === 0) return;
  editor.tf.withoutSaving(() => {
    for (const at of missing) {
      let id = newElementId();
      while (id === '' || taken.has(id)) id = newElementId();
      taken.add(id);
      editor.tf.setNodes({ id }, { at });
    }
  });
}
