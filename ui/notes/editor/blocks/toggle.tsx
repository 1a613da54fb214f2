import {
  buildToggleIndex,
  TogglePlugin,
  useToggleButton,
  useToggleButtonState,
} from '@platejs/toggle/react';
import type { TElement } from 'platejs';
import {
  PlateElement,
  useEditorSelector,
  usePluginOptions,
  type PlateElementProps,
} from 'platejs/react';
import { useEffect, type ReactNode } from 'react';

function ToggleElement(props: PlateElementProps) {
  const state = useToggleButtonState(props.element.id as string);
  const { buttonProps, open } = useToggleButton(state);
  return (
    <PlateElement {...props} className="nb-toggle">
      <button
        type="button"
        contentEditable={false}
        className="nb-toggle-arrow"
        aria-expanded={open}
        {...buttonProps}
      >
        {open ? '▾' : '▸'}
      </button>
      <div className="nb-toggle-text">{props.children}</div>
    </PlateElement>
  );
}

type ToggleIndex = Map<string, string[]>;

const NO_TOGGLES: ToggleIndex = new Map();

/** Which toggles enclose each top-level block; a document without toggles has none to walk. */
function toggleIndexOf(blocks: TElement[]): ToggleIndex {
  return blocks.some((b) => b.type === TogglePlugin.key) ? buildToggleIndex(blocks) : NO_TOGGLES;
}

function sameToggleIndex(a: ToggleIndex, b: ToggleIndex): boolean {
  if (a === b) return true;
  if (a.size !== b.size) return false;
  for (const [id, toggles] of a) {
    const other = b.get(id);
    if (!other || other.length !== toggles.length || other.some((t, i) => t !== toggles[i])) {
      return false;
    }
  }
  return true;
}

interface ToggleOptions {
  openIds?: Set<string>;
  toggleIndex?: ToggleIndex;
}

const isHidden = (options: ToggleOptions, id: string) =>
  (options.toggleIndex?.get(id) ?? []).some((toggle) => !options.openIds?.has(toggle));

/** A block under a closed toggle stays in the document, drawn with no height. */
function HiddenWhenClosed({ element, children }: { element: TElement; children: ReactNode }) {
  const id = element.id as string;
  const hidden = usePluginOptions(TogglePlugin, (options) => isHidden(options, id));
  return hidden ? <div style={HIDDEN_STYLE}>{children}</div> : children;
}

const HIDDEN_STYLE = { height: 0, margin: 0, overflow: 'hidden', visibility: 'hidden' } as const;

/**
 * Toggles: the blocks that follow with a greater indent are hidden or shown by the arrow. Which
 * toggles are open lives only in this editor instance.
 *
 * Each block asks the plugin's options whether it is hidden, and the index of which toggles
 * enclose which block is stored there only when it changed (a toggle added, a block indented):
 * an ordinary key press then costs no work per block of the document.
 */
export const togglePlugins = [
  TogglePlugin.withComponent(ToggleElement).extend(() => ({
    render: { aboveNodes: () => HiddenWhenClosed },
    useHooks: ({ setOption }) => {
      const index = useEditorSelector((editor) => toggleIndexOf(editor.children), [], {
        equalityFn: sameToggleIndex,
      });
      useEffect(() => setOption('toggleIndex', index), [index, setOption]);
    },
  })),
];
