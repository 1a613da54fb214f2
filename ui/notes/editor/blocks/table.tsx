import { createContext, useContext, useRef, useState } from 'react';
import {
  TableCellHeaderPlugin,
  TableCellPlugin,
  TablePlugin,
  TableRowPlugin,
} from '@platejs/table/react';
import type { TElement } from 'platejs';
import { PlateElement, useReadOnly, type PlateElementProps } from 'platejs/react';
import { TableBar } from './tableBar';
import {
  columnStarts,
  columnWidthsAfterDrag,
  measuredColumns,
  MIN_COLUMN_WIDTH,
} from './tableColumns';

type Border = { size?: number } | undefined;

/** A cell border from its stored `borders` (size 0 hides the line). */
const borderCss = (b: Border) => (b && b.size === 0 ? 'none' : '1px solid #d1d5db');

/** Starts dragging the border right of a grid column. */
const ColumnResize = createContext<((column: number, clientX: number) => void) | null>(null);

function TableElement(props: PlateElementProps) {
  const { editor, element } = props;
  const tableRef = useRef<HTMLTableElement>(null);
  const [live, setLive] = useState<number[] | null>(null);
  const stored = element.colSizes as number[] | undefined;
  const sizes = live ?? stored ?? [];
  const marginLeft = element.marginLeft as number | undefined;
  const allSet = sizes.length > 0 && sizes.every((w) => w > 0);

  const beginResize = (column: number, startX: number) => {
    const row = tableRef.current?.rows[0];
    if (!row) return;
    const measured = measuredColumns(
      Array.from(row.cells).map((c) => ({
        width: c.getBoundingClientRect().width,
        colSpan: c.colSpan,
      })),
    );
    let last: number[] | null = null;
    const move = (e: PointerEvent) => {
      last = columnWidthsAfterDrag(stored, measured, column, e.clientX - startX);
      setLive(last);
    };
    const stop = () => {
      window.removeEventListener('pointermove', move);
      window.removeEventListener('pointerup', stop);
      const path = editor.api.findPath(element);
      if (last && path) editor.tf.setNodes({ colSizes: last }, { at: path });
      setLive(null);
    };
    window.addEventListener('pointermove', move);
    window.addEventListener('pointerup', stop);
  };

  return (
    <PlateElement {...props} className="nb-table-box" style={{ marginLeft }}>
      <ColumnResize.Provider value={beginResize}>
        <table
          ref={tableRef}
          className={allSet ? 'nb-table nb-table-sized' : 'nb-table'}
          style={allSet ? { width: sizes.reduce((a, b) => a + b, 0) } : undefined}
        >
          {sizes.length > 0 && (
            <colgroup>
              {sizes.map((w, i) => (
                <col key={i} style={{ width: w ? Math.max(w, MIN_COLUMN_WIDTH) : undefined }} />
              ))}
            </colgroup>
          )}
          <tbody>{props.children}</tbody>
        </table>
      </ColumnResize.Provider>
      <TableBar element={element} tableRef={tableRef} />
    </PlateElement>
  );
}

function RowElement(props: PlateElementProps) {
  return (
    <PlateElement {...props} as="tr">
      {props.children}
    </PlateElement>
  );
}

/** A cell's row and its first and last grid column, from where it sits in the table. */
function cellPlace(props: PlateElementProps) {
  const path = props.path;
  const row = props.editor.api.node(path.slice(0, -1))?.[0] as TElement | undefined;
  const cells = (row?.children ?? []) as TElement[];
  const index = path[path.length - 1];
  const start = columnStarts(cells.map((c) => c.colSpan as number | undefined))[index] ?? index;
  const span = (props.element.colSpan as number | undefined) ?? 1;
  return { row: path[path.length - 2], first: start, last: start + Math.max(span, 1) - 1 };
}

const cell = (tag: 'td' | 'th') =>
  function CellElement(props: PlateElementProps) {
    const { element } = props;
    const readOnly = useReadOnly();
    const beginResize = useContext(ColumnResize);
    const borders = (element.borders ?? {}) as Record<string, Border>;
    const place = cellPlace(props);
    // A line between two cells belongs to the cell above (bottom) or on the left (right); the
    // outer top and left lines belong to the first row and column.
    return (
      <PlateElement
        {...props}
        as={tag}
        className="nb-cell"
        attributes={{
          ...props.attributes,
          colSpan: element.colSpan as number | undefined,
          rowSpan: element.rowSpan as number | undefined,
        }}
        style={{
          background: element.background as string | undefined,
          borderTop: place.row === 0 ? borderCss(borders.top) : 'none',
          borderLeft: place.first === 0 ? borderCss(borders.left) : 'none',
          borderBottom: borderCss(borders.bottom),
          borderRight: borderCss(borders.right),
        }}
      >
        {props.children}
        {!readOnly && beginResize && (
          <div
            className="nb-col-resizer"
            contentEditable={false}
            onPointerDown={(e) => {
              e.preventDefault();
              beginResize(place.last, e.clientX);
            }}
          />
        )}
      </PlateElement>
    );
  };

/**
 * Tables: cells hold blocks; Tab and Shift+Tab move between cells, Shift with an arrow extends a
 * cell selection; column borders can be dragged (widths kept in `colSizes`); a bar below a
 * selected table offers the borders menu and deletion. Merging cells is off.
 */
export const tablePlugins = [
  TablePlugin.withComponent(TableElement).configure({
    options: { disableMerge: true, minColumnWidth: MIN_COLUMN_WIDTH },
  }),
  TableRowPlugin.withComponent(RowElement),
  TableCellPlugin.withComponent(cell('td')),
  TableCellHeaderPlugin.withComponent(cell('th')),
];
