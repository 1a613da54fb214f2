import Mark from 'mark.js';

// Marks the words of the global search in the layout container. One marker for the whole run,
// bound to the container by the application root.

/**
 * Editable areas (the notes editor) own their DOM: marks put there would be read back by the
 * editor as content and saved with the document. Excluded with everything inside them; the
 * selector covers descendants because the marker only tests a text node's direct parent.
 */
const EXCLUDED_AREAS = ['[contenteditable]', '[contenteditable] *'];

const MARK_OPTIONS: Mark.MarkOptions = {
  element: 'mark',
  className: 'highlight',
  // Split at single spaces, drop empty and repeated words, longest first.
  separateWordSearch: true,
  accuracy: 'partially',
  diacritics: true,
  caseSensitive: false,
  wildcards: 'disabled',
  ignoreJoiners: false,
  iframes: false,
  exclude: EXCLUDED_AREAS,
};

export interface Highlighter {
  /** Binds a new marker to `container`; without one, nothing changes. */
  init(container: HTMLElement | null | undefined): void;
  /** Replaces all marks by the marks of `text`'s words. */
  highlight(text: string): void;
  /** Removes all marks and joins the text they split. */
  clearHighlight(): void;
}

export function createHighlighter(): Highlighter {
  let marker: Mark | null = null;

  return {
    init(container) {
      if (container) marker = new Mark(container);
    },
    highlight(text) {
      if (!marker) {
        console.warn('Highlighter 未初始化。请先调用 init 方法传入容器元素。');
        return;
      }
      const bound = marker;
      bound.unmark({
        done: () => {
          if (text.trim() !== '') bound.mark(text, MARK_OPTIONS);
        },
      });
    },
    clearHighlight() {
      marker?.unmark();
    },
  };
}

/** The one highlighter of the interface. */
export const highlighter = createHighlighter();
