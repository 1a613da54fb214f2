// Installed only when start-up tracing is asked for: tells the host when the interface has put
// its first content into #root and the browser has painted it.
(() => {
  const report = () =>
    requestAnimationFrame(() =>
      window.__TESSARO__.invoke('trace.rendered').catch((error) => console.error(error)),
    );
  const watch = () => {
    const root = document.getElementById('root');
    if (!root) return;
    if (root.childElementCount > 0) return report();
    const observer = new MutationObserver(() => {
      if (root.childElementCount === 0) return;
      observer.disconnect();
      report();
    });
    observer.observe(root, { childList: true });
  };
  document.addEventListener('DOMContentLoaded', watch);
})();
