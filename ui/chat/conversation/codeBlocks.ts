import hljs from 'highlight.js/lib/common';

// Code blocks in the service's message HTML: `.code-block pre code` with `id` and
// `language-<name>`, and a `.copy-btn[data-code-id]` whose first span is its label.

// The keyword highlighter may have put spans into code; highlighting reads the text anyway.
hljs.configure({ ignoreUnescapedHTML: true });

const HIGHLIT = 'data-highlit';

/** Highlights every code block under `root` not highlighted before, each exactly once. */
export function highlightCodeBlocks(root: ParentNode = document): number {
  const blocks = root.querySelectorAll<HTMLElement>(`.code-block pre code:not([${HIGHLIT}])`);
  for (const block of blocks) {
    const language = Array.from(block.classList)
      .find((c) => c.startsWith('language-'))
      ?.slice('language-'.length);
    // A language the highlighter does not know stays as plain text.
    if (language && hljs.getLanguage(language)) hljs.highlightElement(block);
    block.setAttribute(HIGHLIT, 'true');
  }
  return blocks.length;
}

let highlightQueued = false;

/**
 * Highlights the page's new code blocks once the current render is done; many bodies shown
 * at once share one pass over the page.
 */
export function scheduleCodeHighlight(): void {
  if (highlightQueued) return;
  highlightQueued = true;
  queueMicrotask(() => {
    highlightQueued = false;
    highlightCodeBlocks(document);
  });
}

export const COPIED_LABEL = '已复制';
export const COPIED_LABEL_MS = 2000;

const originalLabels = new WeakMap<Element, string>();
const restoreTimers = new WeakMap<Element, ReturnType<typeof setTimeout>>();

export interface CopyDeps {
  writeText: (text: string) => Promise<void>;
  onFailure: (error: unknown) => void;
}

/**
 * Handles a click anywhere in the page: when it is on (or inside) a copy button, copies the
 * rendered text of the code the button names. Resolves true when something was copied.
 */
export async function copyFromClick(target: EventTarget | null, deps: CopyDeps): Promise<boolean> {
  if (!(target instanceof Element)) return false;
  const button = target.closest<HTMLElement>('.copy-btn');
  if (!button) return false;
  const codeId = button.getAttribute('data-code-id');
  const code = codeId ? document.getElementById(codeId) : null;
  if (!code) return false;
  try {
    await deps.writeText(code.innerText ?? code.textContent ?? '');
  } catch (error) {
    deps.onFailure(error);
    return false;
  }
  const label = button.querySelector('span');
  if (label) {
    // A second click while "已复制" shows must not make it the label to go back to.
    if (!originalLabels.has(label)) originalLabels.set(label, label.textContent ?? '');
    label.textContent = COPIED_LABEL;
    clearTimeout(restoreTimers.get(label));
    restoreTimers.set(
      label,
      setTimeout(() => {
        label.textContent = originalLabels.get(label) ?? '';
        originalLabels.delete(label);
      }, COPIED_LABEL_MS),
    );
  }
  return true;
}
