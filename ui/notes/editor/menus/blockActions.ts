import { PathApi, type Path, type SlateEditor, type TElement } from 'platejs';

const byDocumentOrder = (paths: Path[]) => [...paths].sort(PathApi.compare);

/** Removes the blocks and puts the cursor back into the text. */
export function deleteBlocks(editor: SlateEditor, paths: Path[]) {
  editor.tf.withoutNormalizing(() => {
    for (const path of byDocumentOrder(paths).reverse()) editor.tf.removeNodes({ at: path });
  });
  if (editor.children.length === 0) {
    editor.tf.insertNodes({ type: 'p', children: [{ text: '' }] }, { at: [0] });
  }
  const first = Math.min(byDocumentOrder(paths)[0]?.[0] ?? 0, editor.children.length - 1);
  editor.tf.select(editor.api.start([first]));
}

/** Copies of the blocks after the last of them (the copies get ids of their own). */
export function duplicateBlocks(editor: SlateEditor, paths: Path[]) {
  const ordered = byDocumentOrder(paths);
  const copies = ordered.map((p) => structuredClone(editor.api.node(p)![0]) as TElement);
  editor.tf.insertNodes(copies, { at: PathApi.next(ordered[ordered.length - 1]) });
}

/** "Turn into": a list item first stops being one, then the block type is toggled. */
export function turnBlocksInto(editor: SlateEditor, paths: Path[], type: string) {
  for (const path of paths) {
    const node = editor.api.node(path)![0] as TElement;
    if (node.listStyleType) {
      editor.tf.unsetNodes(['listStyleType', 'indent', 'listStart', 'listRestart', 'checked'], {
        at: path,
      });
    }
    editor.tf.toggleBlock(type, { at: path });
  }
}

/** Indent level plus or minus one; level 0 removes the field. */
export function shiftIndent(editor: SlateEditor, paths: Path[], delta: 1 | -1) {
  for (const path of paths) {
    const node = editor.api.node(path)![0] as TElement;
    const next = ((node.indent as number | undefined) ?? 0) + delta;
    if (next <= 0) editor.tf.unsetNodes('indent', { at: path });
    else editor.tf.setNodes({ indent: next }, { at: path });
  }
}

/** The alignments a block can take, with their labels. */
export const ALIGN = [
  ['left', 'Left'],
  ['center', 'Center'],
  ['right', 'Right'],
] as const;

export function alignBlocks(
  editor: SlateEditor,
  paths: Path[],
  align: 'left' | 'center' | 'right',
) {
  for (const path of paths) editor.tf.setNodes({ align }, { at: path });
}
