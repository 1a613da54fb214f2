import { BlockSelectionPlugin } from '@platejs/selection/react';
import type { Path, TElement } from 'platejs';
import { useEditorRef, usePluginOption } from 'platejs/react';
import { ensureBlockIds } from './blockIds';

/** Top-level blocks, and the rows of a top-level table (a selection may hold rows alone). */
const isSelectableBlock = (element: TElement, path: Path) =>
  path.length === 1 || (path.length === 2 && element.type === 'tr');

/** The blue shade over a selected block. */
function SelectedShade({ element }: { element: TElement }) {
  const selected = usePluginOption(BlockSelectionPlugin, 'isSelected', element.id as string);
  if (!selected) return null;
  return <div className="nb-block-selected" contentEditable={false} aria-hidden />;
}

/**
 * Selecting whole blocks by dragging a rectangle from the margins. With blocks selected, the
 * library's hidden input takes the keys: Escape clears, Ctrl+Z / Ctrl+Shift+Z undo and redo,
 * Enter puts the cursor at the end of the first block, Backspace and Delete remove the blocks,
 * the arrows select the previous or next block, and copy, cut and paste take the blocks whole.
 */
export const BlockSelectionKit = BlockSelectionPlugin.configure({
  options: {
    // Ctrl+A keeps its text meaning (the code block and the table widen it themselves).
    disableSelectAll: true,
    isSelectable: isSelectableBlock,
    areaOptions: {
      // The scroll area is what scrolls, so it is the area's container; drags start only in
      // the margin strips drawn by <BlockSelectionMargins>.
      boundaries: '.nb-scroll-area',
      container: '.nb-scroll-area',
      selectables: '#scroll_container .slate-selectable',
      startAreas: '#scroll_container .nb-select-strip',
      features: { singleTap: { allow: false } },
    },
  },
  render: { belowRootNodes: SelectedShade },
})
  // Escape in text keeps its plain meaning, so that menus open in the text can close on it.
  .overrideEditor(() => ({ transforms: { escape: () => false } }));

/**
 * The strips where a drag draws the selection rectangle: the left and right margins of the scroll
 * container and a strip along its top. Blocks loaded without an id get one first, since the
 * selection names blocks by id.
 */
export function BlockSelectionMargins() {
  const editor = useEditorRef();
  const prepare = () => ensureBlockIds(editor);
  return (
    <>
      {(['left', 'right', 'top'] as const).map((side) => (
        <div
          key={side}
          className={`nb-select-strip nb-select-strip-${side}`}
          data-plate-selectable="true"
          onMouseDown={prepare}
          aria-hidden
        />
      ))}
    </>
  );
}
