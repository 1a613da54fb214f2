import {
  BoldPlugin,
  CodePlugin,
  HighlightPlugin,
  ItalicPlugin,
  KbdPlugin,
  StrikethroughPlugin,
  SubscriptPlugin,
  SuperscriptPlugin,
  UnderlinePlugin,
} from '@platejs/basic-nodes/react';
import {
  FontBackgroundColorPlugin,
  FontColorPlugin,
  FontSizePlugin,
} from '@platejs/basic-styles/react';
import { PlateLeaf, type PlateLeafProps } from 'platejs/react';

/** The marks the selection toolbar offers, in its order, with their tooltips. */
export const TOOLBAR_MARKS = [
  { key: 'bold', label: '加粗 (Ctrl+B)', glyph: 'B' },
  { key: 'italic', label: '斜体 (Ctrl+I)', glyph: 'I' },
  { key: 'underline', label: '下划线 (Ctrl+U)', glyph: 'U' },
  { key: 'strikethrough', label: '删除线', glyph: 'S' },
  { key: 'code', label: '代码 (Ctrl+E)', glyph: '</>' },
] as const;

function CodeLeaf(props: PlateLeafProps) {
  return (
    <PlateLeaf {...props} as="code" className="nb-code-mark">
      {props.children}
    </PlateLeaf>
  );
}

function HighlightLeaf(props: PlateLeafProps) {
  return (
    <PlateLeaf {...props} as="mark" className="nb-highlight">
      {props.children}
    </PlateLeaf>
  );
}

function KbdLeaf(props: PlateLeafProps) {
  return (
    <PlateLeaf {...props} as="kbd" className="nb-kbd">
      {props.children}
    </PlateLeaf>
  );
}

/** A key toggles its mark on the selection, or for the next typed text when nothing is selected. */
export const markPlugins = [
  BoldPlugin,
  ItalicPlugin,
  UnderlinePlugin,
  StrikethroughPlugin.configure({ shortcuts: { toggle: { keys: 'mod+shift+x' } } }),
  CodePlugin.withComponent(CodeLeaf).configure({ shortcuts: { toggle: { keys: 'mod+e' } } }),
  // Each of these two removes the other: a text is never both.
  SuperscriptPlugin.configure({ shortcuts: { toggle: { keys: 'mod+period' } } }),
  SubscriptPlugin.configure({ shortcuts: { toggle: { keys: 'mod+comma' } } }),
  HighlightPlugin.withComponent(HighlightLeaf).configure({
    shortcuts: { toggle: { keys: 'mod+shift+h' } },
  }),
  KbdPlugin.withComponent(KbdLeaf),
  // Colour, background and size come only from pasted HTML.
  FontColorPlugin,
  FontBackgroundColorPlugin,
  FontSizePlugin,
];
