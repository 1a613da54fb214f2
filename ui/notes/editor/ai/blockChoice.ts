import { BlockSelectionPlugin } from '@platejs/selection/react';
import type { Path, SlateEditor, TElement } from 'platejs';
import { newElementId } from '../documentFormat';

/**
 * The editor's block selection as the assistant sees it: top-level blocks by path. Editors built
 * without block selection (tests, previews) simply have none.
 */

const hasBlockSelection = (editor: SlateEditor) => !!editor.plugins[BlockSelectionPlugin.key];

/** The selected top-level blocks, in document order. */
export function selectedBlockPaths(editor: SlateEditor): Path[] {
  if (!hasBlockSelection(editor)) return [];
  const ids = editor.getOption(BlockSelectionPlugin, 'selectedIds') as Set<string> | undefined;
  if (!ids || ids.size === 0) return [];
  const paths: Path[] = [];
  editor.children.forEach((node, i) => {
    if (ids.has((node as TElement).id as string)) paths.push([i]);
  });
  return paths;
}

/** Makes these top-level blocks the block selection (they get ids first if they have none). */
export function selectBlocks(editor: SlateEditor, paths: Path[]) {
  if (!hasBlockSelection(editor) || paths.length === 0) return;
  const ids: string[] = [];
  for (const path of paths) {
    const node = editor.api.node(path)?.[0] as TElement | undefined;
    if (!node) continue;
    let id = node.id as string | undefined;
    if (typeof id !== 'string') {
      // The selection names blocks by id; giving one changes nothing the user sees or undoes.
      do id = newElementId();
      while (!id || editor.api.some({ at: [], match: (n) => (n as TElement).id === id }));
      const fresh = id;
      editor.tf.withoutSaving(() => editor.tf.setNodes({ id: fresh }, { at: path }));
    }
    ids.push(id);
  }
  editor.getApi(BlockSelectionPlugin).blockSelection.set(ids);
}

export function clearBlockSelection(editor: SlateEditor) {
  if (hasBlockSelection(editor)) editor.getApi(BlockSelectionPlugin).blockSelection.clear();
}
