import { BlockSelectionPlugin } from '@platejs/selection/react';
import type { Path, SlateEditor, TElement } from 'platejs';
import { ensureBlockIds } from './blockIds';

/**
 * The editor's block selection as the menus and the assistant use it: top-level blocks by path. Editors built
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
    if (ids.has(node.id as string)) paths.push([i]);
  });
  return paths;
}

/** Makes these top-level blocks the block selection (blocks without an id get one first). */
export function selectBlocks(editor: SlateEditor, paths: Path[]) {
  if (!hasBlockSelection(editor) || paths.length === 0) return;
  ensureBlockIds(editor);
  const ids = paths
    .map((path) => (editor.api.node(path)?.[0] as TElement | undefined)?.id)
    .filter((id): id is string => typeof id === 'string');
  editor.getApi(BlockSelectionPlugin).blockSelection.set(ids);
}

export function clearBlockSelection(editor: SlateEditor) {
  if (hasBlockSelection(editor)) editor.getApi(BlockSelectionPlugin).blockSelection.clear();
}
