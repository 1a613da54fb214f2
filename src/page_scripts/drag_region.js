// Elements marked data-tessaro-drag-region behave as a native title bar: a press on the element
// itself moves the window, a double click toggles maximise. The page's own title bar
// (data-tessaro-titlebar) toggles through its own double-click handler, so the toggle here
// stays out of it to keep one toggle per double click.
(() => {
  document.addEventListener('mousedown', (event) => {
    if (event.button !== 0) return;
    const target = event.target;
    if (!(target instanceof Element) || !target.hasAttribute('data-tessaro-drag-region')) return;
    const host = window.__TESSARO__;
    if (event.detail === 2) {
      if (target.closest('[data-tessaro-titlebar]')) return;
      host.invoke('window.toggle_maximize').catch((error) => console.error(error));
    } else if (event.detail < 2) {
      // Fails harmlessly when the button was already released.
      host.invoke('window.start_dragging').catch(() => {});
    }
  });
})();
