// Highlighting and typesetting a long conversation all at once costs seconds, while only the
// few messages around the visible part of the message area are looked at. Work on a message
// is therefore put off until it comes within a margin of the area's visible part.
//
// Opening a conversation or a long scroll brings a dozen messages near at once; typesetting
// them in one go held the next frame back by 50 to 150 ms. So the messages that came near are
// worked on one per task, those nearest the middle of the visible part first, and frames keep
// coming while the rest get ready.

/** How far beyond the visible part a message counts as near, so it is ready when scrolled to. */
const NEAR_MARGIN = '800px 0px';

/** The scrolling element whose visible part decides what is near. */
const SCROLL_AREA_SELECTOR = '.message-area';

type Job = () => void;

/** Jobs of elements watched but not yet near. */
const waiting = new Map<Element, Job>();
/** Jobs of elements that came near, in the order they are to run. */
const due: { element: Element; job: Job }[] = [];
let running = false;
const observers = new WeakMap<Element, IntersectionObserver>();

/** How far an element is from the middle of the visible part; 0 when it spans the middle. */
function distanceFromMiddle(entry: IntersectionObserverEntry): number {
  const root = entry.rootBounds;
  if (!root) return 0;
  const box = entry.boundingClientRect;
  const middle = (root.top + root.bottom) / 2;
  if (box.bottom < middle) return middle - box.bottom;
  if (box.top > middle) return box.top - middle;
  return 0;
}

function runNext() {
  try {
    due.shift()?.job();
  } finally {
    // A failure stays with its message; the others are still worked on.
    if (due.length > 0) setTimeout(runNext, 0);
    else running = false;
  }
}

function observerFor(area: Element): IntersectionObserver {
  let observer = observers.get(area);
  if (!observer) {
    const created = new IntersectionObserver(
      (entries) => {
        const near = entries
          .filter((entry) => entry.isIntersecting && waiting.has(entry.target))
          .sort((a, b) => distanceFromMiddle(a) - distanceFromMiddle(b));
        for (const entry of near) created.unobserve(entry.target);
        // What came near last is what the reader is heading for: it goes before older work.
        due.unshift(
          ...near.map((entry) => ({ element: entry.target, job: waiting.get(entry.target)! })),
        );
        for (const entry of near) waiting.delete(entry.target);
        if (near.length > 0 && !running) {
          running = true;
          runNext();
        }
      },
      // The area itself is the root: with the viewport as root, the area's clipping would hide
      // the margin below and above its visible part.
      { root: area, rootMargin: NEAR_MARGIN },
    );
    observers.set(area, created);
    observer = created;
  }
  return observer;
}

/**
 * Runs `job` once, after `element` first comes near the visible part of its message area.
 * Outside a message area, or where the browser cannot tell, `fallback` runs instead (the work
 * is then done for everything at once). Returns a function that drops a job not yet run.
 */
export function whenNearView(element: Element, job: () => void, fallback: () => void): () => void {
  const area = element.closest(SCROLL_AREA_SELECTOR);
  if (!area || typeof IntersectionObserver !== 'function') {
    fallback();
    return () => {};
  }
  const observer = observerFor(area);
  waiting.set(element, job);
  observer.observe(element);
  return () => {
    if (waiting.get(element) === job) {
      waiting.delete(element);
      observer.unobserve(element);
      return;
    }
    const index = due.findIndex((entry) => entry.job === job);
    if (index >= 0) due.splice(index, 1);
  };
}
