import {
  TableCellHeaderPlugin,
  TableCellPlugin,
  TablePlugin,
  TableRowPlugin,
} from '@platejs/table/react';
import { PlateElement, type PlateElementProps } from 'platejs/react';

type Border = { size?: number } | undefined;

/** A cell border from its stored `borders` (size 0 hides the line). */
const borderCss = (b: Border) => (b && b.size === 0 ? 'none' : '1px solid #d1d5db');

function TableElement(props: PlateElementProps) {
  const sizes = (props.element.colSizes as number[] | undefined) ?? [];
  const marginLeft = props.element.marginLeft as number | undefined;
  return (
    <PlateElement {...props} className="nb-table-box" style={{ marginLeft }}>
      <table className="nb-table">
        {sizes.length > 0 && (
          <colgroup>
            {sizes.map((w, i) => (
              <col key={i} style={{ width: w ? Math.max(w, 48) : undefined }} />
            ))}
          </colgroup>
        )}
        <tbody>{props.children}</tbody>
      </table>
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

const cell = (tag: 'td' | 'th') =>
  function CellElement(props: PlateElementProps) {
    const { element } = props;
    const borders = (element.borders ?? {}) as Record<string, Border>;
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
          borderTop: borderCss(borders.top),
          borderBottom: borderCss(borders.bottom),
          borderLeft: borderCss(borders.left),
          borderRight: borderCss(borders.right),
        }}
      >
        {props.children}
      </PlateElement>
    );
  };

/**
 * Tables: cells hold blocks; Tab and Shift+Tab move between cells, Shift with an arrow extends a
 * cell selection. Merging cells is off.
 */
export const tablePlugins = [
  TablePlugin.withComponent(TableElement).configure({
    options: { disableMerge: true, minColumnWidth: 48 },
  }),
  TableRowPlugin.withComponent(RowElement),
  TableCellPlugin.withComponent(cell('td')),
  TableCellHeaderPlugin.withComponent(cell('th')),
];
