import type { Path, SlateEditor, TElement } from 'platejs';

/** The five layouts a column group can take, as column widths in percent. */
export const COLUMN_LAYOUTS = [
  [50, 50],
  [33, 33, 33],
  [70, 30],
  [30, 70],
  [25, 50, 25],
];

/**
 * Gives the group at `path` a layout: the group's `layout` and each column's `width`; columns
 * are added (empty) or merged into the last kept one so that their number matches.
 */
export function setColumnLayout(editor: SlateEditor, path: Path, layout: number[]) {
  editor.tf.withoutNormalizing(() => {
    const group = editor.api.node(path)![0] as TElement;
    let count = group.children.length;
    while (count > layout.length) {
      // The last column's blocks join the one before it.
      const last = [...path, count - 1];
      const into = [...path, count - 2];
      const intoLength = (editor.api.node(into)![0] as TElement).children.length;
      const blocks = (editor.api.node(last)![0] as TElement).children;
      blocks.forEach((_, i) =>
        editor.tf.moveNodes({ at: [...last, 0], to: [...into, intoLength + i] }),
      );
      editor.tf.removeNodes({ at: last });
      count--;
    }
    while (count < layout.length) {
      editor.tf.insertNodes(
        { type: 'column', width: '33%', children: [{ type: 'p', children: [{ text: '' }] }] },
        { at: [...path, count] },
      );
      count++;
    }
    editor.tf.setNodes({ layout }, { at: path });
    layout.forEach((w, i) => editor.tf.setNodes({ width: `${w}%` }, { at: [...path, i] }));
  });
}
