import type Mark from 'mark.js';

// Marks the words of the global search in the layout container. One marker for the whole run,
// bound to the container by the application root. The marking library is fetched on the first
// search, not with the page.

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

type MarkClass = typeof Mark;

export interface Highlighter {
  /** Binds `container`; without one, nothing changes. */
  init(container: HTMLElement | null | undefined): void;
  /** Replaces all marks by the marks of `text`'s words. */
  highlight(text: string): void;
  /** Removes all marks and joins the text they split. */
  clearHighlight(): void;
  /** Settles once the latest highlight or clear is on the page. */
  settled(): Promise<void>;
}

let markLoad: Promise<MarkClass> | null = null;

function loadMark(): Promise<MarkClass> {
  markLoad ??= import('mark.js').then(
    (module) => module.default,
    (error: unknown) => {
      // A failed fetch is tried again on the next search.
      markLoad = null;
      throw error;
    },
  );
  return markLoad;
}

export function createHighlighter(load: () => Promise<MarkClass> = loadMark): Highlighter {
  let container: HTMLElement | null = null;
  let marker: Mark | null = null;
  let loaded: MarkClass | null = null;
  // Each highlight or clear takes a number; a search whose library arrives after a newer
  // request has nothing left to do.
  let latest = 0;
  let pending: Promise<void> = Promise.resolve();

  return {
    init(next) {
      if (!next) return;
      container = next;
      // Without the library no marks were made, so none wait to be cleared.
      marker = loaded ? new loaded(next) : null;
    },
    highlight(text) {
      if (!container) {
        console.warn('Highlighter 未初始化。请先调用 init 方法传入容器元素。');
        return;
      }
      const ticket = ++latest;
      const target = container;
      const apply = (MarkClass: MarkClass) => {
        marker ??= new MarkClass(target);
        const bound = marker;
        bound.unmark({
          done: () => {
            if (text.trim() !== '') bound.mark(text, MARK_OPTIONS);
          },
        });
      };
      if (loaded) {
        apply(loaded);
        pending = Promise.resolve();
        return;
      }
      pending = load().then(
        (MarkClass) => {
          loaded = MarkClass;
          if (ticket === latest && target === container) apply(MarkClass);
        },
        (error: unknown) => console.error('搜索高亮无法加载:', error),
      );
    },
    clearHighlight() {
      ++latest;
      marker?.unmark();
      pending = Promise.resolve();
    },
    settled() {
      return pending;
    },
  };
}

/** The one highlighter of the interface. */
export const highlighter = createHighlighter();
