import {
  H1Plugin,
  H2Plugin,
  H3Plugin,
  H4Plugin,
  H5Plugin,
  H6Plugin,
  HorizontalRulePlugin,
} from '@platejs/basic-nodes/react';
import {
  createPlatePlugin,
  ParagraphPlugin,
  PlateElement,
  type PlateElementProps,
  useEditorSelector,
  useFocused,
  useSelected,
} from 'platejs/react';
import { KEYS, NodeApi, PathApi } from 'platejs';

/**
 * An empty top-level paragraph with the cursor shows its placeholder while the editor is focused.
 * Each paragraph watches the cursor only while it is empty: a watch in every paragraph ran on
 * every key, thousands of times in a long document. The focus is left to the style sheet: a
 * paragraph reading it re-rendered every paragraph of the document on each focus and blur.
 */
function ParagraphElement(props: PlateElementProps) {
  const { element, path } = props;
  const empty =
    path.length === 1 &&
    element.children.length === 1 &&
    NodeApi.string(element) === '' &&
    !element.children.some((c) => 'type' in c);
  const cursorHere = useEditorSelector(
    (editor) => {
      const { selection } = editor;
      if (!empty || !selection || !editor.api.isCollapsed()) return false;
      const at = editor.api.findPath(element);
      return !!at && PathApi.isCommon(at, selection.anchor.path);
    },
    [empty, element],
  );
  return (
    <PlateElement
      {...props}
      as="p"
      className="nb-p"
      attributes={{
        ...props.attributes,
        ...(cursorHere ? { 'data-placeholder': 'Type a paragraph' } : {}),
      }}
    >
      {props.children}
    </PlateElement>
  );
}

/** Heading 1 shows "Untitled" whenever it is empty, focused or not. */
function H1Element(props: PlateElementProps) {
  const empty = NodeApi.string(props.element) === '';
  return (
    <PlateElement
      {...props}
      as="h1"
      className="nb-h1"
      attributes={{
        ...props.attributes,
        ...(empty ? { 'data-placeholder': 'Untitled' } : {}),
      }}
    >
      {props.children}
    </PlateElement>
  );
}

const heading = (tag: 'h2' | 'h3' | 'h4' | 'h5' | 'h6') =>
  function HeadingElement(props: PlateElementProps) {
    return (
      <PlateElement {...props} as={tag} className={`nb-${tag}`}>
        {props.children}
      </PlateElement>
    );
  };

/**
 * A quotation holds its text directly: Enter adds a line break ("\n") inside it, and an empty
 * quotation (on Enter) or one at its start (on Backspace) turns into a paragraph.
 */
const QuotationPlugin = createPlatePlugin({
  key: KEYS.blockquote,
  node: { isElement: true, component: BlockquoteElement },
  parsers: { html: { deserializer: { rules: [{ validNodeName: 'BLOCKQUOTE' }] } } },
  rules: { break: { empty: 'reset' }, delete: { start: 'reset' } },
  shortcuts: { toggle: { keys: 'mod+shift+period' } },
})
  .extendTransforms(({ editor, type }) => ({ toggle: () => editor.tf.toggleBlock(type) }))
  .overrideEditor(({ editor, type, tf: { insertBreak } }) => ({
    transforms: {
      insertBreak() {
        const block = editor.api.block();
        if (block && block[0].type === type && !editor.api.isEmpty(block[0])) {
          editor.tf.insertSoftBreak();
          return;
        }
        insertBreak();
      },
    },
  }));

function BlockquoteElement(props: PlateElementProps) {
  return (
    <PlateElement {...props} as="blockquote" className="nb-blockquote">
      {props.children}
    </PlateElement>
  );
}

function HrElement(props: PlateElementProps) {
  const selected = useSelected();
  const focused = useFocused();
  return (
    <PlateElement {...props} className="nb-hr-box">
      <div contentEditable={false}>
        <hr className={selected && focused ? 'nb-hr nb-void-selected' : 'nb-hr'} />
      </div>
      {props.children}
    </PlateElement>
  );
}

/** Toggle commands: the block keys with their shortcuts (Ctrl+Alt or Ctrl+Shift and a digit). */
const toggleKeys = (digit: string) => [`mod+alt+${digit}`, `mod+shift+${digit}`];

/** Enter in the middle of a heading splits it into two headings of its level. */
const splitKeepsType = { break: { splitReset: false } };

export const basicBlockPlugins = [
  ParagraphPlugin.withComponent(ParagraphElement).configure({
    shortcuts: { toggle: { keys: toggleKeys('0') } },
  }),
  H1Plugin.withComponent(H1Element).configure({
    shortcuts: { toggle: { keys: toggleKeys('1') } },
    rules: splitKeepsType,
  }),
  H2Plugin.withComponent(heading('h2')).configure({
    shortcuts: { toggle: { keys: toggleKeys('2') } },
    rules: splitKeepsType,
  }),
  H3Plugin.withComponent(heading('h3')).configure({
    shortcuts: { toggle: { keys: toggleKeys('3') } },
    rules: splitKeepsType,
  }),
  H4Plugin.withComponent(heading('h4')).configure({ rules: splitKeepsType }),
  H5Plugin.withComponent(heading('h5')).configure({ rules: splitKeepsType }),
  H6Plugin.withComponent(heading('h6')).configure({ rules: splitKeepsType }),
  QuotationPlugin,
  HorizontalRulePlugin.withComponent(HrElement),
];
