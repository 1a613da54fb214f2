import type { ReactNode } from 'react';
import { IndentPlugin } from '@platejs/indent/react';
import { ListPlugin } from '@platejs/list/react';
import { KEYS, type TElement } from 'platejs';
import { type PlateElementProps, useEditorRef, useReadOnly } from 'platejs/react';

/** Blocks that can be indented and be list items (`indent`, `listStyleType`). */
const LIST_TARGETS = [...KEYS.heading, KEYS.p, KEYS.blockquote, KEYS.codeBlock, KEYS.toggle];

const ORDERED = new Set([
  'decimal',
  'decimal-leading-zero',
  'lower-alpha',
  'upper-alpha',
  'lower-roman',
  'upper-roman',
  'lower-latin',
  'upper-latin',
  'lower-greek',
]);

function TodoMarker({ element }: { element: TElement }) {
  const editor = useEditorRef();
  const readOnly = useReadOnly();
  return (
    <input
      type="checkbox"
      contentEditable={false}
      className="nb-todo-box"
      checked={!!element.checked}
      disabled={readOnly}
      onMouseDown={(e) => e.preventDefault()}
      onChange={(e) => {
        const at = editor.api.findPath(element);
        if (at) editor.tf.setNodes({ checked: e.target.checked }, { at });
      }}
    />
  );
}

/** A list item drawn around its block: a bullet or number, or a checkbox for to-do items. */
function ListItem(props: PlateElementProps & { children: ReactNode }) {
  const { element } = props;
  const style = element.listStyleType as string;
  if (style === 'todo') {
    return (
      <div className={element.checked ? 'nb-todo nb-todo-done' : 'nb-todo'}>
        <TodoMarker element={element} />
        <div className="nb-todo-text">{props.children}</div>
      </div>
    );
  }
  const List = ORDERED.has(style) ? 'ol' : 'ul';
  return (
    <List className="nb-list" style={{ listStyleType: style }} start={element.listStart as number}>
      <li>{props.children}</li>
    </List>
  );
}

/**
 * One list system: any block becomes a list item through `listStyleType` at its `indent` level.
 * Tab and Shift+Tab raise and lower the level of the selected blocks.
 */
export const listPlugins = [
  IndentPlugin.configure({
    inject: { targetPlugins: LIST_TARGETS },
    options: { offset: 24, unit: 'px' },
  }),
  ListPlugin.configure({
    inject: { targetPlugins: LIST_TARGETS },
    render: {
      belowNodes: (props) => {
        if (!props.element.listStyleType) return;
        return (inner) => <ListItem {...props}>{inner.children}</ListItem>;
      },
    },
  }),
];
