import { PathApi, type SlateEditor } from 'platejs';
import { newElementId } from '../documentFormat';
import { deleteOffsets, type TypingContext } from './textContext';

/**
 * Rules for characters typed at the start of a block: the typed text (ending with the space or
 * the last character) turns the block into another kind and the characters are removed.
 */
export interface TypedRule {
  name: string;
  apply: (ctx: TypingContext) => boolean;
}

const HEADINGS = ['h1', 'h2', 'h3', 'h4', 'h5', 'h6'];

const setBlockType = (editor: SlateEditor, ctx: TypingContext, type: string, chars: number) => {
  editor.tf.withoutNormalizing(() => {
    deleteOffsets(editor, ctx.blockPath, 0, chars);
    editor.tf.setNodes({ type }, { at: ctx.blockPath });
  });
};

/** "#" to "######" and a space give headings 1 to 6. */
const headingRule: TypedRule = {
  name: 'heading',
  apply: (ctx) => {
    if (ctx.char !== ' ' || !/^#{1,6}$/.test(ctx.before)) return false;
    setBlockType(ctx.editor, ctx, HEADINGS[ctx.before.length - 1], ctx.before.length);
    return true;
  },
};

const quoteRule: TypedRule = {
  name: 'blockquote',
  apply: (ctx) => {
    if (ctx.char !== ' ' || ctx.before !== '>') return false;
    setBlockType(ctx.editor, ctx, 'blockquote', 1);
    return true;
  },
};

const emptyCodeBlock = () => ({
  type: 'code_block',
  children: [{ type: 'code_line', children: [{ text: '' }] }],
});

/**
 * Three backquotes: at a block's start the block becomes a code block; after other text a new
 * code block is started below.
 */
const codeFenceRule: TypedRule = {
  name: 'code_block',
  apply: (ctx) => {
    const { editor, before, blockPath } = ctx;
    if (ctx.char !== '`' || !before.endsWith('``')) return false;
    if (before === '``') {
      editor.tf.withoutNormalizing(() => {
        deleteOffsets(editor, blockPath, 0, 2);
        const rest = editor.api.string(blockPath);
        const { id, ...keep } = editor.api.node(blockPath)![0] as Record<string, unknown>;
        const fields = Object.fromEntries(
          Object.entries(keep).filter(([k]) =>
            ['indent', 'listStyleType', 'listStart'].includes(k),
          ),
        );
        editor.tf.removeNodes({ at: blockPath });
        editor.tf.insertNodes(
          {
            ...fields,
            ...(id ? { id } : {}),
            type: 'code_block',
            children: [{ type: 'code_line', children: [{ text: rest }] }],
          },
          { at: blockPath },
        );
      });
      editor.tf.select(editor.api.start(blockPath));
      return true;
    }
    deleteOffsets(editor, blockPath, before.length - 2, before.length);
    const at = PathApi.next(blockPath);
    editor.tf.insertNodes(emptyCodeBlock(), { at });
    editor.tf.select(editor.api.start(at));
    return true;
  },
};

/** "+ " makes a toggle, which starts open (its open state needs the element's id). */
const toggleRule: TypedRule = {
  name: 'toggle',
  apply: (ctx) => {
    const { editor, blockPath } = ctx;
    if (ctx.char !== ' ' || ctx.before !== '+') return false;
    setBlockType(editor, ctx, 'toggle', 1);
    let id = (editor.api.node(blockPath)![0] as { id?: string }).id;
    if (!id) {
      id = newElementId();
      editor.tf.setNodes({ id }, { at: blockPath });
    }
    const toggle = (
      editor.api as { toggle?: { toggleIds: (ids: string[], open: boolean) => void } }
    ).toggle;
    toggle?.toggleIds([id], true);
    return true;
  },
};

/** "---", "—-" (after the "--" substitution) and "___ " give a rule with a paragraph after it. */
const hrRule: TypedRule = {
  name: 'hr',
  apply: (ctx) => {
    const { editor, blockPath } = ctx;
    const typed = ctx.before + ctx.char;
    if (typed !== '---' && typed !== '—-' && typed !== '___ ') return false;
    editor.tf.withoutNormalizing(() => {
      // Text after the cursor moves into the paragraph below the rule.
      const rest = editor.api.string(blockPath).slice(ctx.before.length);
      editor.tf.removeNodes({ at: blockPath });
      editor.tf.insertNodes({ type: 'hr', children: [{ text: '' }] }, { at: blockPath });
      editor.tf.insertNodes(
        { type: 'p', children: [{ text: rest }] },
        { at: PathApi.next(blockPath) },
      );
    });
    editor.tf.select(editor.api.start(PathApi.next(blockPath)));
    return true;
  },
};

export const blockRules: TypedRule[] = [headingRule, quoteRule, codeFenceRule, toggleRule, hrRule];
