import {
  BlockquotePlugin,
  H1Plugin,
  H2Plugin,
  H3Plugin,
  H4Plugin,
  H5Plugin,
  H6Plugin,
  HorizontalRulePlugin,
} from '@platejs/basic-nodes/react';
import {
  ParagraphPlugin,
  PlateElement,
  type PlateElementProps,
  useFocused,
  useSelected,
} from 'platejs/react';
import { NodeApi } from 'platejs';

/** An empty top-level paragraph with the cursor shows its placeholder while the editor is focused. */
function ParagraphElement(props: PlateElementProps) {
  const focused = useFocused();
  const selected = useSelected();
  const empty =
    props.path.length === 1 &&
    props.element.children.length === 1 &&
    NodeApi.string(props.element) === '' &&
    !props.element.children.some((c) => 'type' in c);
  const showPlaceholder = empty && focused && selected && props.editor.api.isCollapsed();
  return (
    <PlateElement
      {...props}
      as="p"
      className="nb-p"
      attributes={{
        ...props.attributes,
        ...(showPlaceholder ? { 'data-placeholder': 'Type a paragraph' } : {}),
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

export const basicBlockPlugins = [
  ParagraphPlugin.withComponent(ParagraphElement).configure({
    shortcuts: { toggle: { keys: toggleKeys('0') } },
  }),
  H1Plugin.withComponent(H1Element).configure({ shortcuts: { toggle: { keys: toggleKeys('1') } } }),
  H2Plugin.withComponent(heading('h2')).configure({
    shortcuts: { toggle: { keys: toggleKeys('2') } },
  }),
  H3Plugin.withComponent(heading('h3')).configure({
    shortcuts: { toggle: { keys: toggleKeys('3') } },
  }),
  H4Plugin.withComponent(heading('h4')),
  H5Plugin.withComponent(heading('h5')),
  H6Plugin.withComponent(heading('h6')),
  // A quotation holds its text directly (a line break is "\n"), so it is toggled like any block
  // rather than wrapped around paragraphs.
  BlockquotePlugin.withComponent(BlockquoteElement)
    .extendTransforms(({ editor, type }) => ({
      toggle: () => editor.tf.toggleBlock(type),
    }))
    .configure({ shortcuts: { toggle: { keys: 'mod+shift+period' } } }),
  HorizontalRulePlugin.withComponent(HrElement),
];
