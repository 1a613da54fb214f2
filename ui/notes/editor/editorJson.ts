import { createSlatePlugin } from 'platejs';

/**
 * The editor object reads as JSON by its size, not its content. A lookup of a path that does not
 * exist throws an error quoting its root as JSON, and the editor's own plugins make such lookups
 * all the time (the sibling after the last block) and catch them. Quoted whole, the editor is the
 * document with its pictures, the undo history and every plugin's options: in a document of a few
 * megabytes each miss cost hundreds of milliseconds, for a message nobody reads.
 */
export const EditorJsonPlugin = createSlatePlugin({
  key: 'editorJson',
  extendEditor: ({ editor }) => {
    Object.defineProperty(editor, 'toJSON', {
      value: () => ({ blocks: editor.children.length, selection: editor.selection }),
      enumerable: false,
      configurable: true,
    });
    return editor;
  },
});
