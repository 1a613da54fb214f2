import { ColumnItemPlugin, ColumnPlugin } from '@platejs/layout/react';
import { PlateElement, type PlateElementProps, useReadOnly } from 'platejs/react';
import { COLUMN_LAYOUTS, setColumnLayout } from './columnBar';

/** A column group with, while editable, a bar of the five layouts and deletion above it. */
function ColumnGroupElement(props: PlateElementProps) {
  const readOnly = useReadOnly();
  const { editor, element } = props;
  const current = JSON.stringify(element.layout);
  return (
    <PlateElement {...props} className="nb-column-group">
      {!readOnly && (
        <div className="nb-column-bar" contentEditable={false}>
          {COLUMN_LAYOUTS.map((layout) => (
            <button
              key={layout.join('-')}
              type="button"
              className="nb-bar-button"
              aria-pressed={JSON.stringify(layout) === current}
              title={layout.join(' / ')}
              onMouseDown={(e) => e.preventDefault()}
              onClick={() => setColumnLayout(editor, editor.api.findPath(element)!, layout)}
            >
              {layout.join('/')}
            </button>
          ))}
          <button
            type="button"
            className="nb-bar-button"
            title="Delete"
            onMouseDown={(e) => e.preventDefault()}
            onClick={() => editor.tf.removeNodes({ at: editor.api.findPath(element)! })}
          >
            🗑
          </button>
        </div>
      )}
      <div className="nb-columns">{props.children}</div>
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
