import { PathApi, type Path, type TElement } from 'platejs';
import type { ShownSuggestion } from './state';
import './suggestion.css';

/**
 * The suggestion when `element` is the block it continues (by id when the suggestion names one,
 * else by place; `pathOf` is asked only then), or null.
 */
export function suggestionFor(
  element: TElement,
  shown: ShownSuggestion | null,
  pathOf: (element: TElement) => Path | undefined,
): ShownSuggestion | null {
  if (!shown) return null;
  if (shown.blockId !== undefined) return element.id === shown.blockId ? shown : null;
  const path = pathOf(element);
  return path && PathApi.equals(path, shown.path) ? shown : null;
}

/** The suggestion drawn after the content of the block it continues. */
export function GhostText({ shown }: { shown: ShownSuggestion }) {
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
