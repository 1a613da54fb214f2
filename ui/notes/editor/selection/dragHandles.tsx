import { useContext, useEffect, useRef, useState, type Ref, type RefObject } from 'react';
import { DndContext } from 'react-dnd';
import { NativeTypes } from 'react-dnd-html5-backend';
import { DRAG_ITEM_BLOCK, DndPlugin, useDragNode, useDropLine, useDropNode } from '@platejs/dnd';
import { BlockSelectionPlugin } from '@platejs/selection/react';
import type { TElement } from 'platejs';
import {
  useEditorRef,
  type PlateEditor,
  type PlateElementProps,
  type RenderNodeWrapper,
} from 'platejs/react';
import { ensureBlockIds } from './blockIds';
import { dropSide, moveBlocks } from './blockMoves';

type DropHandler = Parameters<typeof useDropNode>[1]['onDropHandler'];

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

/**
 * A top-level block with its handle. Every block is a place to drop on, but only a block the
 * pointer has been over can be dragged: a drag source per block of a long document cost a share
 * of its opening, and the handle is only reachable by pointing at its block.
 */
function DraggableBlock(props: PlateElementProps) {
  const { editor, element, children } = props;
  // The block itself is the picture that follows the pointer.
  const nodeRef = useRef<HTMLDivElement>(null);
  // Asked for by the library's drop options; the picture of a drag is the block itself.
  const previewRef = useRef<HTMLDivElement>(null);
  const [armed, setArmed] = useState(false);
  const [isDragging, setIsDragging] = useState(false);
  const [, drop] = useDropNode(editor, {
    accept: [DRAG_ITEM_BLOCK, NativeTypes.FILE],
    element,
    nodeRef,
    multiplePreviewRef: previewRef,
    orientation: 'vertical',
    onDropHandler: dropOnBlock,
  });
  drop(nodeRef);
  const { dropLine } = useDropLine();
  const handle = {
    onMouseDown: () => {
      // The drag names blocks by id: blocks loaded without one get it now.
      ensureBlockIds(editor);
      const own = editor.api.node({ at: [], match: (n) => n === element })?.[0] as
        TElement | undefined;
      const ownId = (own?.id as string | undefined) ?? (element.id as string | undefined);
      if (!ownId) return;
      const ids = draggedIds(editor, ownId);
      editor.setOption(DndPlugin, 'draggingId', ids.length > 1 ? ids : ownId);
    },
    onClick: () => {
      // A click on the handle selects its block, so the keys and the block menu act on it.
      const path = editor.api.findPath(element);
      const current = path && (editor.api.node(path)?.[0] as TElement | undefined);
      if (!current?.id) return;
      editor.tf.blur();
      editor.tf.deselect();
      editor.getApi(BlockSelectionPlugin).blockSelection.set(current.id as string);
    },
  };
  return (
    <div
      ref={nodeRef}
      className="nb-draggable"
      data-dragging={isDragging || undefined}
      onMouseEnter={armed ? undefined : () => setArmed(true)}
    >
      <div className="nb-drag-gutter" contentEditable={false}>
        {armed ? (
          <DragSourceHandle
            element={element}
            nodeRef={nodeRef}
            onDragging={setIsDragging}
            {...handle}
          />
        ) : (
          <HandleButton {...handle} />
        )}
      </div>
      {children}
      {dropLine && (
        <div className={`nb-drop-line nb-drop-line-${dropLine}`} contentEditable={false} />
      )}
    </div>
  );
}

interface HandleProps {
  onMouseDown: () => void;
  onClick: () => void;
  handleRef?: Ref<HTMLButtonElement>;
}

function HandleButton({ onMouseDown, onClick, handleRef }: HandleProps) {
  return (
    <button
      ref={handleRef}
      type="button"
      className="nb-drag-handle"
      title="Drag to move"
      data-plate-prevent-deselect="true"
      onMouseDown={onMouseDown}
      onClick={onClick}
    >
      ⋮⋮
    </button>
  );
}

/** The handle once its block has been pointed at: a drag source moving the block. */
function DragSourceHandle({
  element,
  nodeRef,
  onDragging,
  ...handle
}: HandleProps & {
  element: TElement;
  nodeRef: RefObject<HTMLDivElement | null>;
  onDragging: (dragging: boolean) => void;
}) {
  const editor = useEditorRef();
  const [{ isDragging }, dragRef, preview] = useDragNode(editor, {
    element,
    type: DRAG_ITEM_BLOCK,
  });
  preview(nodeRef);
  useEffect(() => onDragging(isDragging), [isDragging, onDragging]);
  return <HandleButton {...handle} handleRef={dragRef as unknown as Ref<HTMLButtonElement>} />;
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
