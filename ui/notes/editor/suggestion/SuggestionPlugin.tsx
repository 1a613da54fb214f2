import { deserializeInlineMd } from '@platejs/markdown';
import { isHotkey, RangeApi, type SlateEditor, type TRange } from 'platejs';
import { createPlatePlugin, usePluginOptions } from 'platejs/react';
import { useEffect, type KeyboardEvent as ReactKeyboardEvent, type ReactNode } from 'react';
import { GhostText, suggestionFor } from './GhostText';
import { nextWord } from './nextWord';
import { SuggestionSession } from './session';
import type { ShownSuggestion } from './state';
import { asksAfterSelectionChange } from './triggers';

const SUGGESTION_KEY = 'suggestionText';
const sessions = new WeakMap<object, SuggestionSession>();

/** History batches of typing that took characters from the suggestion, with those characters. */
interface ConsumingBatch {
  suggestionConsumed?: string;
}

function session(editor: SlateEditor): SuggestionSession {
  let found = sessions.get(editor);
  if (!found) {
    found = new SuggestionSession(editor, (shown) =>
      editor.setOption(SuggestionPlugin, 'shown', shown),
    );
    sessions.set(editor, found);
  }
  return found;
}

const shownOf = (editor: SlateEditor) => editor.getOption(SuggestionPlugin, 'shown');
const hide = (editor: SlateEditor) => {
  if (shownOf(editor)) editor.setOption(SuggestionPlugin, 'shown', null);
};

/** Tab: the suggestion goes into the text, read as inline Markdown. A notice only goes away. */
function accept(editor: SlateEditor, shown: ShownSuggestion) {
  hide(editor);
  if (shown.notice) return;
  editor.tf.insertFragment(deserializeInlineMd(editor, shown.text, { withoutMdx: true }));
}

/** Meta+Right Arrow: the next word is typed, so it is taken from the suggestion like typing. */
function acceptNextWord(editor: SlateEditor, shown: ShownSuggestion) {
  const { word } = nextWord(shown.text);
  if (word !== '') editor.tf.insertText(word);
}

/**
 * The keys of the suggestion: Ctrl+Space asks; while one is shown, Tab takes it, Meta+Right Arrow
 * takes its next word and Escape drops it. True when the key was used.
 */
export function handleSuggestionKey(
  editor: SlateEditor,
  event: ReactKeyboardEvent | KeyboardEvent,
): boolean {
  if (isHotkey('ctrl+space', event)) {
    event.preventDefault();
    session(editor).schedule();
    return true;
  }
  const shown = shownOf(editor);
  if (!shown) return false;
  if (isHotkey('tab', event)) {
    event.preventDefault();
    accept(editor, shown);
    return true;
  }
  if (isHotkey('meta+right', event) && !shown.notice) {
    event.preventDefault();
    acceptNextWord(editor, shown);
    return true;
  }
  if (isHotkey('escape', event)) {
    event.preventDefault();
    hide(editor);
    return true;
  }
  return false;
}

/**
 * Grey text after the block at the cursor proposing how it goes on. It is drawn, never stored:
 * the document's value does not hold it. Asked for after a pause behind a typed space or on
 * Ctrl+Space; taken with Tab (whole) or Meta+Right Arrow (a word), or by typing it; dropped with
 * Escape, any other change, a move of the cursor or leaving the editor.
 */
export const SuggestionPlugin = createPlatePlugin({
  key: SUGGESTION_KEY,
  options: { shown: null as ShownSuggestion | null },
  handlers: {
    onKeyDown: ({ editor, event }) => handleSuggestionKey(editor, event),
    onBlur: ({ editor }) => {
      hide(editor);
      return false;
    },
  },
  render: {
    belowNodes: ({ editor, element }) =>
      function WithGhostText({ children }: { children: ReactNode }) {
        // Every block of the document runs this: each one selects only a suggestion of its own,
        // so showing or hiding one re-renders that block, not the whole document. By key: the
        // plugin's own type is still being inferred here.
        const shown = usePluginOptions({ key: SUGGESTION_KEY }, (options) =>
          suggestionFor(element, options.shown as ShownSuggestion | null, (node) =>
            editor.api.findPath(node),
          ),
        );
        return (
          <>
            {children}
            {shown && <GhostText shown={shown} />}
          </>
        );
      },
  },
  useHooks: ({ editor }) => {
    // Switching documents ends the editor: its timer and request go with it.
    useEffect(() => () => session(editor).stop(), [editor]);
  },
}).overrideEditor(({ editor, tf: { apply, insertText, tab, undo, writeHistory } }) => {
  let previousSelection: TRange | null = null;
  return {
    transforms: {
      apply(operation) {
        const current = session(editor);
        if (current.consuming === null) hide(editor);
        apply(operation);
        const { selection } = editor;
        const moved =
          !!selection && !(previousSelection && RangeApi.equals(previousSelection, selection));
        previousSelection = selection;
        if (
          moved &&
          asksAfterSelectionChange(editor, {
            shown: !!shownOf(editor),
            focused: editor.api.isFocused(),
          })
        ) {
          current.schedule();
        }
      },
      insertText(text, options) {
        const shown = shownOf(editor);
        if (!shown || shown.notice || text === '' || !shown.text.startsWith(text)) {
          insertText(text, options);
          return;
        }
        const rest = shown.text.slice(text.length);
        editor.setOption(SuggestionPlugin, 'shown', rest === '' ? null : { ...shown, text: rest });
        const current = session(editor);
        current.consuming = text;
        try {
          // A batch of its own, so that undo gives exactly these characters back.
          editor.tf.withoutMerging(() => insertText(text, options));
        } finally {
          current.consuming = null;
        }
      },
      // The editor's own Tab handling (indenting) comes first for some blocks: a shown suggestion
      // wins there too.
      tab(options) {
        const shown = shownOf(editor);
        if (!shown || options?.reverse) return tab(options);
        accept(editor, shown);
        return true;
      },
      undo() {
        const shown = shownOf(editor);
        const last = editor.history.undos.at(-1) as ConsumingBatch | undefined;
        const consumed = last?.suggestionConsumed;
        if (!shown || shown.notice || !consumed) {
          undo();
          return;
        }
        const current = session(editor);
        current.consuming = '';
        try {
          undo();
        } finally {
          current.consuming = null;
        }
        editor.setOption(SuggestionPlugin, 'shown', { ...shown, text: consumed + shown.text });
      },
      writeHistory(stack, batch) {
        const consuming = session(editor).consuming;
        if (stack === 'undos' && consuming) {
          (batch as ConsumingBatch).suggestionConsumed = consuming;
        }
        writeHistory(stack, batch);
      },
    },
  };
});
