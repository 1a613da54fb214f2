import { useState } from 'react';
import { PathApi, type TElement } from 'platejs';
import { useTableBordersDropdownMenuContentState } from '@platejs/table/react';
import {
  useEditorRef,
  useEditorSelector,
  useFocused,
  useReadOnly,
  type PlateEditor,
} from 'platejs/react';
import { Popup } from '../menus/Popup';

/** Whether the selection lies in this table without selecting text: a cursor, or whole cells. */
function tableIsSelected(editor: PlateEditor, element: TElement): boolean {
  const sel = editor.selection;
  if (!sel) return false;
  const path = editor.api.findPath(element);
  if (!path) return false;
  if (!PathApi.isAncestor(path, sel.anchor.path) || !PathApi.isAncestor(path, sel.focus.path)) {
    return false;
  }
  if (editor.api.isCollapsed()) return true;
  // An expanded selection across cells is a cell selection; within one cell it is text.
  const cellOf = (p: number[]) => p.slice(0, path.length + 2).join('.');
  return cellOf(sel.anchor.path) !== cellOf(sel.focus.path);
}

const BORDERS = [
  ['bottom', 'Bottom Border', 'hasBottomBorder'],
  ['top', 'Top Border', 'hasTopBorder'],
  ['left', 'Left Border', 'hasLeftBorder'],
  ['right', 'Right Border', 'hasRightBorder'],
  ['none', 'No Border', 'hasNoBorders'],
  ['outer', 'Outside Borders', 'hasOuterBorders'],
] as const;

/** The borders sub-menu: check items for the cell at the cursor (or the selected cells). */
function BordersMenu({ element }: { element: TElement }) {
  const state = useTableBordersDropdownMenuContentState({ element });
  return (
    <div className="nb-menu nb-table-borders" role="menu">
      {BORDERS.map(([side, label, flag]) => (
        <div
          key={side}
          role="menuitemcheckbox"
          aria-checked={state[flag]}
          className="nb-menu-row"
          onClick={state.getOnSelectTableBorder(side)}
        >
          <span className="nb-check">{state[flag] ? '✓' : ''}</span>
          {label}
        </div>
      ))}
    </div>
  );
}

/**
 * Below a table that holds the cursor (or a cell selection) while the editor is focused and
 * editable: "Borders" and "Delete".
 */
export function TableBar({
  element,
  tableRef,
}: {
  element: TElement;
  tableRef: React.RefObject<HTMLElement | null>;
}) {
  const editor = useEditorRef();
  const focused = useFocused();
  const readOnly = useReadOnly();
  const selected = useEditorSelector((e) => tableIsSelected(e, element), [element]);
  const [borders, setBorders] = useState(false);
  // Re-measured whenever the selection moves, so the bar follows the table as it grows.
  const selectionKey = useEditorSelector((e) => JSON.stringify(e.selection), []);
  if (!focused || readOnly || !selected || !tableRef.current) return null;
  const r = tableRef.current.getBoundingClientRect();
  return (
    <Popup
      key={selectionKey}
      anchor={{ left: r.left, top: r.top, width: r.width, height: r.height }}
      order={['bottom', 'top']}
      gap={8}
    >
      <div className="nb-menu nb-bar nb-table-bar" contentEditable={false}>
        <div className="nb-turn-into">
          <button
            type="button"
            className="nb-bar-button"
            aria-expanded={borders}
            onClick={() => setBorders((b) => !b)}
          >
            Borders ▾
          </button>
          {borders && (
            <div className="nb-turn-into-menu">
              <BordersMenu element={element} />
            </div>
          )}
        </div>
        <button
          type="button"
          className="nb-bar-button"
          onClick={() => {
            const path = editor.api.findPath(element);
            if (!path) return;
            editor.tf.removeNodes({ at: path });
            editor.tf.focus();
          }}
        >
          Delete
        </button>
      </div>
    </Popup>
  );
}
