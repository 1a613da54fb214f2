import { ColumnItemPlugin, ColumnPlugin } from '@platejs/layout/react';
import { PlateElement, type PlateElementProps } from 'platejs/react';

function ColumnGroupElement(props: PlateElementProps) {
  return (
    <PlateElement {...props} className="nb-columns">
      {props.children}
    </PlateElement>
  );
}

function ColumnElement(props: PlateElementProps) {
  return (
    <PlateElement
      {...props}
      className="nb-column"
      style={{ width: (props.element.width as string | undefined) ?? '33%' }}
    >
      {props.children}
    </PlateElement>
  );
}

/** Column groups show their columns side by side at their stored widths. */
export const columnPlugins = [
  ColumnPlugin.withComponent(ColumnGroupElement),
  ColumnItemPlugin.withComponent(ColumnElement),
];
