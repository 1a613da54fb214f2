import type { Path, SlateEditor, TElement } from 'platejs';

export type DropSide = 'top' | 'bottom';

/** The side of a block a drop at height `y` lands on: its upper half is "top". */
export function dropSide(
  y: number | undefined,
  block: { top: number; height: number } | undefined,
): DropSide | null {
  if (y === undefined || !block || block.height <= 0) return null;
  return y < block.top + block.height / 2 ? 'top' : 'bottom';
}

/**
 * Moves the top-level blocks with the ids `dragged` (kept in document order) next to the block
 * `targetId`: before it for "top", after it for "bottom". A drop onto one of the dragged blocks
 * themselves changes nothing. Returns whether anything moved.
 */
export function moveBlocks(
  editor: SlateEditor,
  dragged: string[],
  targetId: string,
  side: DropSide,
): boolean {
  if (dragged.includes(targetId)) return false;
  const wanted = new Set(dragged);
  const paths: Path[] = [];
  editor.children.forEach((node, i) => {
    if (wanted.has(node.id as string)) paths.push([i]);
  });
  const targetIndex = editor.children.findIndex((n) => n.id === targetId);
  if (paths.length === 0 || targetIndex < 0) return false;

  // The place counted in the document without the dragged blocks.
  const before = paths.filter((p) => p[0] < targetIndex).length;
  const insertAt = targetIndex - before + (side === 'bottom' ? 1 : 0);
  const unchanged = paths.every((p, k) => p[0] === insertAt + k);
  if (unchanged) return false;

  editor.tf.withoutNormalizing(() => {
    // Take the blocks out last-first so earlier paths stay valid, then put them back in order.
    const nodes = paths.map((p) => editor.api.node(p)![0] as TElement);
    for (const p of [...paths].reverse()) editor.tf.removeNodes({ at: p });
    editor.tf.insertNodes(
      nodes.map((n) => structuredClone(n)),
      { at: [insertAt] },
    );
  });
  return true;
}
