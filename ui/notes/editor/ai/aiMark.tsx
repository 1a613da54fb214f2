import type { SlateEditor, Value } from 'platejs';
import { createPlatePlugin, PlateLeaf, type PlateLeafProps } from 'platejs/react';
import { isElement, isText, type DocumentNode } from '../documentFormat';

/**
 * The `ai` mark: text the assistant wrote that the user has not accepted yet. It only lives while
 * the AI menu is open; whatever holds it after that (a document saved with an open proposal, an
 * undo that brings one back) loses the mark.
 */

const AI_MARK = 'ai';

const hasMark = (node: unknown) => isText(node) && !!(node as Record<string, unknown>)[AI_MARK];

export const hasAIText = (editor: SlateEditor) =>
  editor.api.some({ at: [], match: (n) => hasMark(n) });

/** Takes the mark off every text (the proposal becomes the user's text). */
export function removeAIMarks(editor: SlateEditor) {
  editor.tf.unsetNodes(AI_MARK, { at: [], match: (n) => hasMark(n) });
}

/** Removes every text that still has the mark. */
export function removeAIText(editor: SlateEditor) {
  editor.tf.removeNodes({ at: [], match: (n) => hasMark(n) });
}

/** A stored value without the mark, sharing every node that had none. */
function withoutAIMarks<T extends DocumentNode[]>(nodes: T): T {
  let changed = false;
  const out = nodes.map((node) => {
    if (hasMark(node)) {
      changed = true;
      const { [AI_MARK]: _dropped, ...rest } = node as Record<string, unknown>;
      return rest as DocumentNode;
    }
    if (isElement(node)) {
      const children = withoutAIMarks(node.children);
      if (children !== node.children) {
        changed = true;
        return { ...node, children };
      }
    }
    return node;
  });
  return (changed ? out : nodes) as T;
}

function AILeaf(props: PlateLeafProps) {
  return (
    <PlateLeaf
      {...props}
      className="nb-ai-text"
      attributes={{ ...props.attributes, 'data-ai': 'true' }}
    >
      {props.children}
    </PlateLeaf>
  );
}

/** Draws proposals and keeps the mark out of a document whose menu is closed. */
export const createAIMarkPlugin = (isMenuOpen: (editor: SlateEditor) => boolean) =>
  createPlatePlugin({
    key: AI_MARK,
    node: { isLeaf: true, component: AILeaf },
    normalizeInitialValue: ({ editor }) => {
      editor.children = withoutAIMarks(editor.children as DocumentNode[]) as Value;
    },
  }).overrideEditor(({ editor, tf: { normalizeNode, setValue } }) => ({
    transforms: {
      normalizeNode(entry) {
        const [node, path] = entry;
        if (hasMark(node) && !isMenuOpen(editor)) {
          editor.tf.unsetNodes(AI_MARK, { at: path });
          return;
        }
        normalizeNode(entry);
      },
      setValue(value) {
        setValue(Array.isArray(value) ? (withoutAIMarks(value as DocumentNode[]) as Value) : value);
      },
    },
  }));
