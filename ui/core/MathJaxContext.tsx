import { createContext, useContext, useEffect, type ReactNode } from 'react';
import { MATHJAX_BASE_PATH, MATHJAX_FONT_PATH, MATHJAX_SCRIPT_PATH } from './mathjaxPaths';

// The math typesetter (MathJax 3, TeX and MathML in, CommonHTML out), loaded once by the
// application root from the copy served with the interface. Message bodies typeset themselves
// through `typesetElement` once it has finished loading; until then math stays as typed.

interface MathJaxGlobal {
  startup?: { defaultPageReady(): Promise<void> };
  typesetPromise?(elements?: Element[]): Promise<void>;
  typesetClear?(elements?: Element[]): void;
  [key: string]: unknown;
}

declare global {
  interface Window {
    MathJax?: MathJaxGlobal | Record<string, unknown>;
  }
}

/** Address of the typesetter's script; a build setting, the local copy by default. */
export const MATHJAX_SCRIPT_URL: string = import.meta.env.VITE_MATHJAX_URL || MATHJAX_SCRIPT_PATH;

/** Class the typesetter skips (its usual one). */
export const MATHJAX_IGNORE_CLASS = 'tex2jax_ignore';
const TYPESET_MARK = 'data-typeset';

let ready = false;
let loadStarted = false;

function typesetter(): MathJaxGlobal | undefined {
  return window.MathJax as MathJaxGlobal | undefined;
}

/** Typesets the pending elements of class "math" once the typesetter is up. */
async function pageReady(): Promise<void> {
  const mathJax = typesetter();
  await mathJax?.startup?.defaultPageReady();
  ready = true;
  const pending = Array.from(document.querySelectorAll(`.math:not([${TYPESET_MARK}])`));
  if (pending.length > 0 && mathJax?.typesetPromise) {
    await mathJax.typesetPromise(pending);
    for (const element of pending) element.setAttribute(TYPESET_MARK, 'true');
  }
}

/** The typesetter's global configuration, installed before its script is added. */
export function mathJaxConfig() {
  return {
    loader: { load: ['input/tex', 'output/chtml'], paths: { mathjax: MATHJAX_BASE_PATH } },
    tex: {
      inlineMath: [['$', '$']],
      displayMath: [
        ['$$', '$$'],
        ['\\[', '\\]'],
      ],
      processEscapes: false,
    },
    options: {
      renderActions: { addMenu: [] },
      skipHtmlTags: ['script', 'noscript', 'style', 'textarea', 'pre', 'code'],
      ignoreHtmlClass: MATHJAX_IGNORE_CLASS,
    },
    chtml: {
      scale: 0.9,
      minScale: 0.5,
      displayAlign: 'left',
      displayIndent: '0em',
      adaptiveCSS: true,
      fontURL: MATHJAX_FONT_PATH,
    },
    startup: { typeset: false, pageReady },
  };
}

/** Installs the configuration and adds the script, once per document. */
export function loadMathJax(src: string = MATHJAX_SCRIPT_URL): void {
  if (loadStarted || typeof document === 'undefined') return;
  loadStarted = true;
  window.MathJax = mathJaxConfig();
  const script = document.createElement('script');
  script.src = src;
  script.async = true;
  script.id = 'MathJax-script';
  script.onerror = () => console.error('数学公式排版器加载失败:', src);
  document.head.appendChild(script);
}

export function isMathJaxReady(): boolean {
  return ready && typeof typesetter()?.typesetPromise === 'function';
}

const pending = new Set<Element>();
let flushQueued = false;

// Every body changed in one render is typeset in one call: the typesetter's fixed cost per
// call dominates when a long conversation opens.
function flushTypesetting(): void {
  flushQueued = false;
  const elements = Array.from(pending).filter((element) => element.isConnected);
  pending.clear();
  if (elements.length === 0) return;
  const mathJax = typesetter()!;
  try {
    // The elements' HTML was replaced: forget what was typeset in them before.
    mathJax.typesetClear?.(elements);
    mathJax.typesetPromise!(elements).catch((error: unknown) =>
      console.error('公式排版失败:', error),
    );
  } catch (error) {
    console.error('公式排版失败:', error);
  }
}

/** Typesets one element when the typesetter is ready; a failure is only logged. */
export function typesetElement(element: Element): void {
  if (!isMathJaxReady()) return;
  pending.add(element);
  if (!flushQueued) {
    flushQueued = true;
    queueMicrotask(flushTypesetting);
  }
}

const MathJaxContext = createContext<{ typeset: (element: Element) => void }>({
  typeset: typesetElement,
});

/**
 * Loads the typesetter once the application root's first frame is on screen: its script is large,
 * and parsing it before the first paint would hold up every start.
 */
export function MathJaxProvider({ children }: { children: ReactNode }) {
  useEffect(() => {
    let timer: ReturnType<typeof setTimeout> | undefined;
    const frame = requestAnimationFrame(() => {
      timer = setTimeout(() => loadMathJax(), 0);
    });
    return () => {
      cancelAnimationFrame(frame);
      clearTimeout(timer);
    };
  }, []);
  return (
    <MathJaxContext.Provider value={{ typeset: typesetElement }}>
      {children}
    </MathJaxContext.Provider>
  );
}

export function useMathJax() {
  return useContext(MathJaxContext);
}
