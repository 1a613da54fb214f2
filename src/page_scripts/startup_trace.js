// Installed only when start-up tracing is asked for: tells the host when the interface's first
// page is in place (its route drawn in the layout, not the placeholder shown while that page's
// code loads) and the browser has painted it, with the page's own timeline of that start and any
// marks the page set with performance.mark() (performance.now() times; the host moves them onto
// its clock).
(() => {
  let filled = 0;
  let placed = 0;
  const timeline = () => {
    const marks = {};
    const navigation = performance.getEntriesByType('navigation')[0];
    if (navigation) {
      marks['document requested'] = navigation.requestStart;
      marks['document received'] = navigation.responseEnd;
      marks['document parsed'] = navigation.domInteractive;
      marks['first scripts run'] = navigation.domContentLoadedEventStart;
    }
    for (const entry of performance.getEntriesByType('resource')) {
      const path = new URL(entry.name, location.href).pathname;
      marks[`received ${path}`] = entry.responseEnd;
    }
    for (const entry of performance.getEntriesByType('paint')) marks[entry.name] = entry.startTime;
    for (const entry of performance.getEntriesByType('mark')) marks[entry.name] ??= entry.startTime;
    marks['interface in #root'] = filled;
    marks['first page in place'] = placed;
    return { now: performance.now(), marks };
  };
  const report = () =>
    requestAnimationFrame(() =>
      window.__TESSARO__
        .invoke('trace.rendered', { timeline: timeline() })
        .catch((error) => console.error(error)),
    );
  const inPlace = (root) =>
    root.querySelector('.layout > *') !== null &&
    root.querySelector('.layout > [aria-busy="true"]') === null;
  const watch = () => {
    const root = document.getElementById('root');
    if (!root) return;
    const check = () => {
      if (!filled && root.childElementCount > 0) filled = performance.now();
      if (!inPlace(root)) return false;
      placed = performance.now();
      report();
      return true;
    };
    if (check()) return;
    const observer = new MutationObserver(() => {
      if (check()) observer.disconnect();
    });
    observer.observe(root, { childList: true, subtree: true });
  };
  document.addEventListener('DOMContentLoaded', watch);
})();
