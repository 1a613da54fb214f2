import { defaultRules, deserializeMd, MarkdownPlugin } from '@platejs/markdown';
import type { SlateEditor } from 'platejs';

/** Plain-text web, mail or phone addresses are not Markdown: they are pasted as addresses. */
const ADDRESS = /^(https?:\/\/|mailto:|tel:|www\.)\S+$/i;

/**
 * Lists in pasted Markdown stay "ul"/"ol" blocks of "li" items with their "lic" text, as the
 * stored format keeps them, rather than becoming list paragraphs.
 */
const classicLists = {
  list: {
    deserialize: (node: unknown, deco: unknown, options: { editor: SlateEditor }) => {
      const editor = Object.create(options.editor, {
        plugins: { value: { ...options.editor.plugins, list: undefined } },
      });
      const rule = defaultRules.list!.deserialize as (...args: unknown[]) => unknown;
      return rule(node, deco, { ...options, editor });
    },
  },
};

/** Plain text pasted or dropped without HTML is read as Markdown. */
export const MarkdownPastePlugin = MarkdownPlugin.configure({
  options: { rules: classicLists as never },
  parser: {
    format: 'text/plain',
    query: ({ data, dataTransfer }) => {
      if (dataTransfer.getData('text/html')) return false;
      if (dataTransfer.files?.length) return false;
      return !ADDRESS.test(data.trim());
    },
    deserialize: ({ data, editor }) => deserializeMd(editor, data, { withoutMdx: true }),
  },
});
