import { PathApi, type TElement } from 'platejs';
import { useEditorRef } from 'platejs/react';
import type { ShownSuggestion } from './state';
import './suggestion.css';

/** The suggestion drawn after `element`'s content when it is the block the suggestion continues. */
export function GhostText({ element, shown }: { element: TElement; shown: ShownSuggestion }) {
  const editor = useEditorRef();
  if (shown.blockId !== undefined) {
    if (element.id !== shown.blockId) return null;
  } else {
    const path = editor.api.findPath(element);
    if (!path || !PathApi.equals(path, shown.path)) return null;
  }
  return (
    <span
      className={shown.notice ? 'nb-ghost-text nb-ghost-notice' : 'nb-ghost-text'}
      contentEditable={false}
      data-testid="suggestion-text"
      aria-live="polite"
    >
      {shown.text}
    </span>
  );
}
