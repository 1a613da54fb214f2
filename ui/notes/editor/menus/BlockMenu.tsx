import { useEffect, useState, type MouseEvent } from 'react';
import type { Path } from 'platejs';
import { useEditorRef, type PlateEditor } from 'platejs/react';
import { BlockSelectionPlugin } from '@platejs/selection/react';
import { selectBlocks, selectedBlockPaths } from '../selection/blockChoice';
import { askAIAfterMenu } from '../ai/entryPoints';
import { Popup } from './Popup';
import {
  ALIGN,
  alignBlocks,
  deleteBlocks,
  duplicateBlocks,
  shiftIndent,
  turnBlocksInto,
} from './blockActions';

const TURN_INTO = [
  ['p', 'Paragraph'],
  ['h1', 'Heading 1'],
  ['h2', 'Heading 2'],
  ['h3', 'Heading 3'],
  ['blockquote', 'Blockquote'],
] as const;

export interface BlockMenuState {
  x: number;
  y: number;
  paths: Path[];
}

/**
 * Right-click on a top-level block: the block is selected (added with Shift) and the menu opens
 * at the pointer. Inside the block holding the text cursor, and outside any block, the browser's
 * own menu stays.
 */
export function useBlockMenu() {
  const editor = useEditorRef();
  const [menu, setMenu] = useState<BlockMenuState | null>(null);
  const onContextMenu = (event: MouseEvent) => {
    const path = topBlockAt(editor, event.target as HTMLElement);
    if (!path) return;
    // The blocks selected by dragging in the margins, else those of the last menu.
    const marked = selectedBlockPaths(editor);
    const selected = marked.length > 0 ? marked : (menu?.paths ?? []);
    const isSelected = selected.some((p) => p[0] === path[0]);
    const cursorInside = editor.selection && editor.selection.anchor.path[0] === path[0];
    if (cursorInside && !isSelected) return;
    event.preventDefault();
    const paths =
      event.shiftKey && !isSelected ? [...selected, path] : isSelected ? selected : [path];
    selectBlocks(editor, paths);
    setMenu({ x: event.clientX, y: event.clientY, paths });
  };
  return { menu, setMenu, onContextMenu };
}

/** The top-level block under a pointer target, or null outside any block. */
function topBlockAt(editor: PlateEditor, target: HTMLElement | null): Path | null {
  const el = target?.closest?.('[data-slate-node="element"]');
  if (!el) return null;
  const node = editor.api.toSlateNode(el);
  const path = node && editor.api.findPath(node);
  return path ? [path[0]] : null;
}

export function BlockMenu({ menu, onClose }: { menu: BlockMenuState | null; onClose: () => void }) {
  const editor = useEditorRef();
  const [sub, setSub] = useState<'turn' | 'align' | null>(null);
  useEffect(() => {
    if (!menu) return;
    setSub(null);
    const close = (e: globalThis.MouseEvent | KeyboardEvent) => {
      if (e instanceof KeyboardEvent && e.key !== 'Escape') return;
      if (
        e instanceof globalThis.MouseEvent &&
        (e.target as HTMLElement).closest?.('.nb-block-menu')
      ) {
        return;
      }
      onClose();
    };
    document.addEventListener('mousedown', close);
    document.addEventListener('keydown', close);
    return () => {
      document.removeEventListener('mousedown', close);
      document.removeEventListener('keydown', close);
    };
  }, [menu, onClose]);
  if (!menu) return null;
  const act = (run: () => void) => () => {
    run();
    editor.getApi(BlockSelectionPlugin).blockSelection.deselect();
    onClose();
    editor.tf.focus();
  };
  const { paths } = menu;
  return (
    <Popup
      anchor={{ left: menu.x, top: menu.y, width: 0, height: 0 }}
      order={['bottom-start', 'top-start', 'bottom-end', 'top-end']}
      gap={0}
    >
      <div className="nb-menu nb-block-menu" role="menu">
        <div
          role="menuitem"
          className="nb-menu-row"
          onClick={() => {
            onClose();
            askAIAfterMenu(editor, paths);
          }}
        >
          Ask AI
        </div>
        <div
          role="menuitem"
          className="nb-menu-row"
          onClick={act(() => deleteBlocks(editor, paths))}
        >
          Delete
        </div>
        <div
          role="menuitem"
          className="nb-menu-row"
          onClick={act(() => duplicateBlocks(editor, paths))}
        >
          Duplicate <span className="nb-menu-hint">⌘ + D</span>
        </div>
        <div role="menuitem" className="nb-menu-row" onMouseEnter={() => setSub('turn')}>
          Turn into ›
        </div>
        {sub === 'turn' &&
          TURN_INTO.map(([type, label]) => (
            <div
              key={type}
              role="menuitem"
              className="nb-menu-row nb-menu-sub"
              onClick={act(() => turnBlocksInto(editor, paths, type))}
            >
              {label}
            </div>
          ))}
        <div className="nb-menu-separator" />
        <div
          role="menuitem"
          className="nb-menu-row"
          onClick={act(() => shiftIndent(editor, paths, 1))}
        >
          Indent
        </div>
        <div
          role="menuitem"
          className="nb-menu-row"
          onClick={act(() => shiftIndent(editor, paths, -1))}
        >
          Outdent
        </div>
        <div role="menuitem" className="nb-menu-row" onMouseEnter={() => setSub('align')}>
          Align ›
        </div>
        {sub === 'align' &&
          ALIGN.map(([align, label]) => (
            <div
              key={align}
              role="menuitem"
              className="nb-menu-row nb-menu-sub"
              onClick={act(() => alignBlocks(editor, paths, align))}
            >
              {label}
            </div>
          ))}
      </div>
    </Popup>
  );
}
