import type { TypedRule } from './blockRules';
import { deleteOffsets, type TypingContext } from './textContext';

const LIST_BLOCKS = new Set(['p', 'h1', 'h2', 'h3', 'h4', 'h5', 'h6', 'blockquote']);

function makeListItem(ctx: TypingContext, fields: Record<string, unknown>) {
  const { editor, blockPath, before } = ctx;
  const node = editor.api.node(blockPath)![0] as { indent?: number };
  editor.tf.withoutNormalizing(() => {
    deleteOffsets(editor, blockPath, 0, before.length);
    editor.tf.setNodes({ ...fields, indent: node.indent ?? 1 }, { at: blockPath });
  });
}

const listRule = (name: string, test: RegExp, fields: Record<string, unknown>): TypedRule => ({
  name,
  apply: (ctx) => {
    if (ctx.char !== ' ' || !LIST_BLOCKS.has(ctx.blockType) || !test.test(ctx.before)) return false;
    makeListItem(ctx, fields);
    return true;
  },
});

/** Rules typed at a block's start that make it a list item (`listStyleType` at its `indent`). */
export const listRules: TypedRule[] = [
  listRule('bulleted', /^[*-]$/, { listStyleType: 'disc' }),
  listRule('numbered', /^\d+[.)]$/, { listStyleType: 'decimal' }),
  listRule('unchecked', /^\[\]$/, { listStyleType: 'todo', checked: false }),
  listRule('checked', /^\[x\]$/, { listStyleType: 'todo', checked: true }),
];
