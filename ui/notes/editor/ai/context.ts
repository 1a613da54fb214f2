import { PathApi, RangeApi, type Path, type SlateEditor } from 'platejs';
import { INLINE_TYPES, isElement, type DocumentNode, type ElementNode } from '../documentFormat';
import { blocksToMarkdown } from './documentMarkdown';
import type { TemplateContext } from './prompts';
import type { AIMenuState } from './aiMenuPlugin';

const nodesAt = (editor: SlateEditor, paths: Path[]) =>
  paths.map((path) => editor.api.node(path)?.[0]).filter(isElement) as ElementNode[];

/** The top-level blocks from the selection's start to its end (the cursor's one for a cursor). */
function touchedBlockPaths(editor: SlateEditor): Path[] {
  const { selection } = editor;
  if (!selection) return [];
  const [start, end] = RangeApi.edges(selection);
  const paths: Path[] = [];
  for (let i = start.path[0]; i <= end.path[0]; i++) paths.push([i]);
  return paths;
}

/** Block content that holds inline children, not more blocks. */
const holdsInline = (node: ElementNode) =>
  node.children.every((c) => !isElement(c) || INLINE_TYPES.has(c.type));

/** The selected text as blocks; a selection inside one block is a plain paragraph. */
function selectionBlocks(editor: SlateEditor): ElementNode[] {
  const { selection } = editor;
  if (!selection || RangeApi.isCollapsed(selection)) return [];
  let fragment = editor.api.fragment(selection) as DocumentNode[];
  const [start, end] = RangeApi.edges(selection);
  const startBlock = editor.api.block({ at: start });
  const endBlock = editor.api.block({ at: end });
  if (startBlock && endBlock && PathApi.equals(startBlock[1], endBlock[1])) {
    // Down to the one block whose content is inline.
    while (fragment.length === 1 && isElement(fragment[0]) && !holdsInline(fragment[0])) {
      fragment = fragment[0].children;
    }
    const only = fragment[0];
    return isElement(only) ? [{ type: 'p', children: only.children }] : [];
  }
  return fragment.filter(isElement) as ElementNode[];
}

/** The Markdown renderings a template may ask for, for the menu's current state. */
export function templateContext(editor: SlateEditor, menu: AIMenuState): TemplateContext {
  return {
    state: menu.selectionState,
    editor: () => blocksToMarkdown(editor.children),
    block: () =>
      blocksToMarkdown(
        nodesAt(
          editor,
          menu.selectionState === 'blockSelecting' ? menu.blockPaths : touchedBlockPaths(editor),
        ),
      ),
    selection: () =>
      menu.selectionState === 'selecting' ? blocksToMarkdown(selectionBlocks(editor)) : '',
  };
}

/** Whether the cursor's top-level block holds nothing but white space. */
export function cursorBlockIsBlank(editor: SlateEditor): boolean {
  const top = editor.api.block({ highest: true });
  return !top || editor.api.string(top[1]).trim() === '';
}
