// Links meant for a new window (target "_blank") to web, mail and telephone addresses open in
// the system's default handler; the window stays on its page.
(() => {
  const outside = /^(https?:\/\/|mailto:|tel:)/;
  document.addEventListener('click', (event) => {
    const target = event.target;
    const link = target instanceof Element ? target.closest('a') : null;
    if (!link) return;
    const href = link.getAttribute('href');
    if (!href || link.target !== '_blank' || !outside.test(link.href)) return;
    event.preventDefault();
    window.__TESSARO__
      .invoke('open', { path: link.href })
      .catch((error) => console.error('open failed:', error));
  });
})();
