import { createContext, useContext, useEffect, type ReactNode } from 'react';
import {
  MATHJAX_BASE_PATH,
  MATHJAX_FONT_PATH,
  MATHJAX_SAFE_COMPONENT,
  MATHJAX_SCRIPT_PATH,
} from './mathjaxPaths';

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
const MATHJAX_SCRIPT_URL: string = import.meta.env.VITE_MATHJAX_URL || MATHJAX_SCRIPT_PATH;

/** Class the typesetter skips (its usual one). */
const MATHJAX_IGNORE_CLASS = 'tex2jax_ignore';
const TYPESET_MARK = 'data-typeset';

let ready = false;
let loadStarted = false;

function typesetter(): MathJaxGlobal | undefined {
  return window.MathJax;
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

/**
 * The safe extension filters what TeX (and MathML) may build into the page: `\href` only to
 * http and https addresses, `\class` and `\cssId` only to the typesetter's own names, `\style`
 * only with harmless properties. Answers are a model's text and may be steered by a hostile
 * prompt, so its `\href{javascript:…}` must not become a link, nor a style fetch an address.
 */
const MATHJAX_SAFE_OPTIONS = {
  allow: { URLs: 'safe', classes: 'safe', cssIDs: 'safe', styles: 'safe' },
  safeProtocols: { http: true, https: true, file: false, javascript: false, data: false },
  // A cursor style may name an image address, which the browser would fetch.
  safeStyles: { cursor: false },
};

/** The typesetter's global configuration, installed before its script is added. */
export function mathJaxConfig() {
  return {
    loader: {
      load: ['input/tex', 'output/chtml', MATHJAX_SAFE_COMPONENT],
      paths: { mathjax: MATHJAX_BASE_PATH },
    },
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
      safeOptions: MATHJAX_SAFE_OPTIONS,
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
function loadMathJax(src: string = MATHJAX_SCRIPT_URL): void {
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

let batch: { elements: Set<Element>; done: Promise<void> } | null = null;

// Every body changed in one render is typeset in one call: the typesetter's fixed cost per
// call dominates when a long conversation opens.
async function flushTypesetting(batched: Set<Element>): Promise<void> {
  const elements = Array.from(batched).filter((element) => element.isConnected);
  if (elements.length === 0) return;
  const mathJax = typesetter()!;
  try {
    // The elements' HTML was replaced: forget what was typeset in them before.
    mathJax.typesetClear?.(elements);
    await mathJax.typesetPromise!(elements);
  } catch (error) {
    console.error('公式排版失败:', error);
  }
}

/**
 * Typesets one element when the typesetter is ready; a failure is only logged. The promise
 * settles (never rejects) once the element's batch is done, or at once when the typesetter is
 * not ready.
 */
function typesetElement(element: Element): Promise<void> {
  if (!isMathJaxReady()) return Promise.resolve();
  if (!batch) {
    const elements = new Set<Element>();
    const done = Promise.resolve().then(() => {
      batch = null;
      return flushTypesetting(elements);
    });
    batch = { elements, done };
  }
  batch.elements.add(element);
  return batch.done;
}

const MathJaxContext = createContext<{ typeset: (element: Element) => Promise<void> }>({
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
