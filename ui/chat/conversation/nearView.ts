// Highlighting and typesetting a long conversation all at once costs seconds, while only the
// few messages around the visible part of the message area are looked at. Work on a message
// is therefore put off until it comes within a margin of the area's visible part.

/** How far beyond the visible part a message counts as near, so it is ready when scrolled to. */
const NEAR_MARGIN = '800px 0px';

/** The scrolling element whose visible part decides what is near. */
const SCROLL_AREA_SELECTOR = '.message-area';

const jobs = new Map<Element, () => void>();
const observers = new WeakMap<Element, IntersectionObserver>();

function observerFor(area: Element): IntersectionObserver {
  let observer = observers.get(area);
  if (!observer) {
    const created = new IntersectionObserver(
      (entries) => {
        for (const entry of entries) {
          if (!entry.isIntersecting) continue;
          created.unobserve(entry.target);
          const job = jobs.get(entry.target);
          jobs.delete(entry.target);
          job?.();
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
 * Runs `job` once, when `element` first comes near the visible part of its message area.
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
  jobs.set(element, job);
  observer.observe(element);
  return () => {
    if (jobs.get(element) !== job) return;
    jobs.delete(element);
    observer.unobserve(element);
  };
}
