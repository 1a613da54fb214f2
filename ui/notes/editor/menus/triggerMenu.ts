import type { KeyboardEvent } from 'react';
import { PointApi, type Point, type SlateEditor } from 'platejs';
import { createPlatePlugin } from 'platejs/react';

interface TriggerState {
  /** Where the trigger character was typed. */
  start: Point | null;
  /** Keys while the menu is open, set by the menu component. */
  onKey: ((event: KeyboardEvent) => boolean) | null;
}

/** Text blocks where a menu may open (never inside code). */
const NO_MENU = new Set(['code_line', 'code_block']);

/** The text typed after the trigger, or null when the cursor has left it (the menu closes). */
export function triggerQuery(editor: SlateEditor, start: Point | null): string | null {
  const { selection } = editor;
  if (!start || !selection || !editor.api.isCollapsed()) return null;
  const cursor = selection.anchor;
  const startBlock = editor.api.block({ at: start });
  const cursorBlock = editor.api.block({ at: cursor });
  if (!startBlock || !cursorBlock || startBlock[1].join() !== cursorBlock[1].join()) return null;
  if (PointApi.isBefore(cursor, start)) return null;
  const text = editor.api.string({ anchor: start, focus: cursor });
  if (text.length === 0 || !/^[^\n]*$/.test(text)) return null;
  return text.slice(1);
}

/** Removes the trigger and the typed query, leaving the cursor where the trigger was. */
export function removeTriggerText(editor: SlateEditor, start: Point) {
  if (!editor.selection) return;
  editor.tf.delete({ at: { anchor: start, focus: editor.selection.anchor } });
  editor.tf.select(start);
}

/**
 * A menu opened by a character typed at a block's start or after white space ("/" and "@"):
 * the text typed after it filters the menu; it closes on Escape or when the cursor leaves.
 */
function createTriggerMenuPlugin(key: string, trigger: string) {
  const plugin = createPlatePlugin({
    key,
    options: { start: null, onKey: null } as TriggerState,
    handlers: {
      onKeyDown: ({ editor, event }) => {
        const start = editor.getOption(plugin, 'start');
        if (!start) return false;
        const onKey = editor.getOption(plugin, 'onKey');
        if (onKey?.(event as unknown as KeyboardEvent)) {
          event.preventDefault();
          return true;
        }
        return false;
      },
      onBlur: ({ editor }) => {
        editor.setOption(plugin, 'start', null);
      },
    },
  }).overrideEditor(({ editor, tf: { insertText } }) => ({
    transforms: {
      insertText(text, options) {
        const { selection } = editor;
        const block = editor.api.block();
        const opens =
          text === trigger &&
          !options?.at &&
          selection &&
          editor.api.isCollapsed() &&
          block &&
          !NO_MENU.has(block[0].type as string) &&
          !editor.api.marks()?.code;
        if (opens) {
          const before = editor.api.string({
            anchor: editor.api.start(block[1])!,
            focus: selection.anchor,
          });
          if (before === '' || /\s$/.test(before)) {
            const start = { ...selection.anchor };
            insertText(text, options);
            editor.setOption(plugin, 'start', start);
            return;
          }
        }
        insertText(text, options);
      },
    },
  }));
  return plugin;
}

export const SlashMenuPlugin = createTriggerMenuPlugin('slashMenu', '/');
export const MentionMenuPlugin = createTriggerMenuPlugin('mentionMenu', '@');
