import { useCallback, useSyncExternalStore } from 'react';
import type { SlateEditor } from 'platejs';

/** The editor's own editable element, or null before it is shown. */
export function editableOf(editor: SlateEditor): HTMLElement | null {
  try {
    return editor.api.toDOMNode(editor) ?? null;
  } catch {
    return null;
  }
}

const EVENTS = ['focusin', 'focusout', 'selectionchange'] as const;

/**
 * Whether the document's editable holds the keyboard focus, read from the page. The editing
 * library's own flag misses a focus that arrived while it was mounting (the page opens with the
 * editor focused), after which clicks inside raise no new focus event, so keyboard and
 * double-click selections would never count as focused.
 */
export function useEditableFocused(editor: SlateEditor): boolean {
  const subscribe = useCallback((changed: () => void) => {
    for (const name of EVENTS) document.addEventListener(name, changed);
    return () => {
      for (const name of EVENTS) document.removeEventListener(name, changed);
    };
  }, []);
  const read = () => {
    const editable = editableOf(editor);
    return !!editable && document.activeElement === editable;
  };
  return useSyncExternalStore(subscribe, read);
}

/**
 * Brings the page's selection into the editor now. The editor takes it over from the page a
 * moment late (its reading is throttled), so a key pressed right after Shift+Arrow would
 * otherwise act on the selection as it was before.
 */
export function takePageSelection(editor: SlateEditor) {
  const page = window.getSelection();
  const editable = editableOf(editor);
  if (!page || page.rangeCount === 0 || !editable) return;
  if (!editable.contains(page.anchorNode) || !editable.contains(page.focusNode)) return;
  const range = editor.api.toSlateRange(page, { exactMatch: false, suppressThrow: true });
  if (range) editor.tf.select(range);
}
