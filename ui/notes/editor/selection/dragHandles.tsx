import { useContext, useRef } from 'react';
import { DndContext } from 'react-dnd';
import { DndPlugin, useDraggable, useDropLine } from '@platejs/dnd';
import { BlockSelectionPlugin } from '@platejs/selection/react';
import type { TElement } from 'platejs';
import type { PlateEditor, PlateElementProps, RenderNodeWrapper } from 'platejs/react';
import { ensureBlockIds } from './blockIds';
import { dropSide, moveBlocks } from './blockMoves';

type DropHandler = Parameters<typeof useDraggable>[0]['onDropHandler'];

/** The top-level ids a handle drags: the selected blocks when it belongs to them, else itself. */
function draggedIds(editor: PlateEditor, id: string): string[] {
  const selected = editor.getOption(BlockSelectionPlugin, 'selectedIds') as Set<string>;
  if (!selected?.has(id)) return [id];
  return editor.children
    .map((n) => n.id as string | undefined)
    .filter((x): x is string => !!x && selected.has(x));
}

/**
 * A drop puts the dragged blocks before or after the block under the pointer, by the half of it
 * the pointer is in: the same rule that drew the drop line. (The drop line's own state is cleared
 * by the library when the drop event starts, so it cannot be read here.)
 */
function dropOnBlock(
  editor: PlateEditor,
  { id, dragItem, monitor, nodeRef }: Parameters<NonNullable<DropHandler>>[1],
): boolean {
  const ids = 'id' in dragItem && dragItem.id ? [dragItem.id].flat() : [];
  const rect = (nodeRef?.current as HTMLElement | null)?.getBoundingClientRect();
  const side = dropSide(monitor.getClientOffset()?.y, rect);
  if (id && side && ids.length > 0 && moveBlocks(editor, ids, id, side)) {
    editor.getApi(BlockSelectionPlugin).blockSelection.set(ids);
  }
  editor.setOption(DndPlugin, 'dropTarget', { id: null, line: '' });
  return true;
}

function DraggableBlock(props: PlateElementProps) {
  const { editor, element, children } = props;
  // The block itself is the picture that follows the pointer.
  const nodeRef = useRef<HTMLDivElement>(null);
  const { isDragging, handleRef } = useDraggable({
    element,
    nodeRef,
    preview: { ref: nodeRef },
    onDropHandler: dropOnBlock,
  });
  const { dropLine } = useDropLine();
  const id = element.id as string | undefined;
  return (
    <div ref={nodeRef} className="nb-draggable" data-dragging={isDragging || undefined}>
      <div className="nb-drag-gutter" contentEditable={false}>
        <button
          ref={handleRef}
          type="button"
          className="nb-drag-handle"
          title="Drag to move"
          data-plate-prevent-deselect="true"
          onMouseDown={() => {
            // The drag names blocks by id: blocks loaded without one get it now.
            ensureBlockIds(editor);
            const own = editor.api.node({ at: [], match: (n) => n === element })?.[0] as
              TElement | undefined;
            const ownId = (own?.id as string | undefined) ?? id;
            if (!ownId) return;
            const ids = draggedIds(editor, ownId);
            editor.setOption(DndPlugin, 'draggingId', ids.length > 1 ? ids : ownId);
          }}
          onClick={() => {
            // A click on the handle selects its block, so the keys and the block menu act on it.
            const path = editor.api.findPath(element);
            const current = path && (editor.api.node(path)?.[0] as TElement | undefined);
            if (!current?.id) return;
            editor.tf.blur();
            editor.tf.deselect();
            editor.getApi(BlockSelectionPlugin).blockSelection.set(current.id as string);
          }}
        >
          ⋮⋮
        </button>
      </div>
      {children}
      {dropLine && (
        <div className={`nb-drop-line nb-drop-line-${dropLine}`} contentEditable={false} />
      )}
    </div>
  );
}

/** Blocks get handles inside the editor's drag-and-drop context (absent in bare test renders). */
function HandleWhenDraggable(props: PlateElementProps) {
  const { dragDropManager } = useContext(DndContext);
  return dragDropManager ? <DraggableBlock {...props} /> : <>{props.children}</>;
}

/** Only top-level blocks get a handle; blocks in tables and columns move with their parent. */
const withHandle: RenderNodeWrapper = ({ path, editor }) => {
  if (path.length !== 1 || editor.api.isReadOnly()) return undefined;
  return (props) => <HandleWhenDraggable {...props} />;
};

/** The scroll area, found when a drag nears its edge (the editor may have been re-created). */
const scrollArea = {
  get current() {
    return document.querySelector('.nb-scroll-area');
  },
};

/** Drag handles left of each top-level block; the view scrolls when a drag nears its edge. */
export const DragHandlesKit = DndPlugin.configure({
  options: { enableScroller: true, scrollerProps: { containerRef: scrollArea, height: 60 } },
  render: { aboveNodes: withHandle },
});
