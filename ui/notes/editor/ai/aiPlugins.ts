import type { SlateEditor } from 'platejs';
import { AIMenuPlugin, getMenu } from './aiMenuPlugin';
import { createAIMarkPlugin } from './aiMark';
import { openAIMenu } from './session';

/** A space typed in an empty top-level block opens the menu instead of being typed. */
const opensOnSpace = (editor: SlateEditor, text: string, at: unknown) => {
  if (text !== ' ' || at || !editor.selection || !editor.api.isCollapsed()) return false;
  const block = editor.api.block();
  return !!block && block[1].length === 1 && editor.api.isEmpty(block[0]);
};

const AIMenuKeysPlugin = AIMenuPlugin.overrideEditor(({ editor, tf: { insertText } }) => ({
  transforms: {
    insertText(text, options) {
      if (opensOnSpace(editor, text, options?.at)) {
        openAIMenu(editor);
        return;
      }
      insertText(text, options);
    },
  },
}));

/** The writing assistant's plugins: its mark and its menu. */
export const aiPlugins = [createAIMarkPlugin((editor) => getMenu(editor).open), AIMenuKeysPlugin];
