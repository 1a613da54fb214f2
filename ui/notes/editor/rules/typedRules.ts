import { createSlatePlugin } from 'platejs';
import { blockRules, type TypedRule } from './blockRules';
import { listRules } from './listRules';
import { markRules } from './markRules';
import { noteOperation, substitutionRules, undoSubstitution } from './substitutions';
import { typingContext } from './textContext';

/** Every typed rule in the order they are tried; the first that applies consumes the character. */
const TYPED_RULES: TypedRule[] = [...blockRules, ...markRules, ...substitutionRules, ...listRules];

/**
 * Checks each character typed with an empty selection against the typed rules, and lets
 * Backspace right after a text substitution undo it.
 */
export const TypedRulesPlugin = createSlatePlugin({ key: 'typedRules' }).overrideEditor(
  ({ editor, tf: { insertText, deleteBackward, apply } }) => ({
    transforms: {
      insertText(text, options) {
        if (!options?.at && text.length === 1) {
          const ctx = typingContext(editor, text);
          if (ctx) {
            for (const rule of TYPED_RULES) {
              let handled = false;
              editor.tf.withMerging(() => {
                handled = rule.apply(ctx);
              });
              if (handled) return;
            }
          }
        }
        insertText(text, options);
      },
      deleteBackward(unit) {
        if (unit === 'character' && undoSubstitution(editor)) return;
        deleteBackward(unit);
      },
      apply(operation) {
        if (operation.type !== 'set_selection') noteOperation(editor);
        apply(operation);
      },
    },
  }),
);
