import {
  createPlatePlugin,
  PlateElement,
  type PlateElementProps,
  useReadOnly,
} from 'platejs/react';

function ActionItemElement(props: PlateElementProps) {
  const readOnly = useReadOnly();
  const { editor, element } = props;
  return (
    <PlateElement {...props} className={element.checked ? 'nb-todo nb-todo-done' : 'nb-todo'}>
      <input
        type="checkbox"
        contentEditable={false}
        className="nb-todo-box"
        checked={!!element.checked}
        disabled={readOnly}
        onMouseDown={(e) => e.preventDefault()}
        onChange={(e) => editor.tf.setNodes({ checked: e.target.checked }, { at: props.path })}
      />
      <div className="nb-todo-text">{props.children}</div>
    </PlateElement>
  );
}

/**
 * The to-do line: a block with a checkbox (`checked`). Enter in an empty one and Backspace at its
 * start turn it into a paragraph; Enter elsewhere starts another unchecked to-do line.
 */
export const ActionItemPlugin = createPlatePlugin({
  key: 'action_item',
  node: { isElement: true, component: ActionItemElement },
  rules: { break: { empty: 'reset' }, delete: { start: 'reset' } },
  shortcuts: { toggle: { keys: ['mod+alt+4', 'mod+shift+4'] } },
})
  .extendTransforms(({ editor, type }) => ({ toggle: () => editor.tf.toggleBlock(type) }))
  .overrideEditor(({ editor, type, tf: { insertBreak } }) => ({
    transforms: {
      insertBreak() {
        insertBreak();
        // The new line starts unchecked.
        const block = editor.api.block();
        if (block && block[0].type === type && block[0].checked) {
          editor.tf.setNodes({ checked: false }, { at: block[1] });
        }
      },
    },
  }));
