import { createPlatePlugin } from 'platejs/react';
import { isHotkey } from 'platejs';

/**
 * Whether the link form is open. Ctrl+K with the cursor in text opens it; the selection toolbar's
 * link button and the link bar's "Edit link" do too.
 */
export const LinkFormPlugin = createPlatePlugin({
  key: 'linkForm',
  options: { open: false },
  handlers: {
    onKeyDown: ({ editor, event }) => {
      if (!isHotkey('mod+k', event) || !editor.selection) return false;
      event.preventDefault();
      editor.setOption(LinkFormPlugin, 'open', true);
      return true;
    },
  },
});
