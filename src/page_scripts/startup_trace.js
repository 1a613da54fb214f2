// Installed only when start-up tracing is asked for: tells the host when the interface has put
// its first content into #root and the browser has painted it, with the page's own timeline of
// that start (performance.now() times; the host moves them onto its clock).
(() => {
  let filled = 0;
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
    marks['interface in #root'] = filled;
    return { now: performance.now(), marks };
  };
  const report = () =>
    requestAnimationFrame(() =>
      window.__TESSARO__
        .invoke('trace.rendered', { timeline: timeline() })
        .catch((error) => console.error(error)),
    );
  const watch = () => {
    const root = document.getElementById('root');
    if (!root) return;
    const done = () => {
      filled = performance.now();
      report();
    };
    if (root.childElementCount > 0) return done();
    const observer = new MutationObserver(() => {
      if (root.childElementCount === 0) return;
      observer.disconnect();
      done();
    });
    observer.observe(root, { childList: true });
  };
  document.addEventListener('DOMContentLoaded', watch);
})();
