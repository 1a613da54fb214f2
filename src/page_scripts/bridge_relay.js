// Host world side of the bridge: the only script that can reach the host's channel. It carries
// calls that the page's bridge announces on the document to the host and announces the answers
// back. It runs only in the main frame of the program's own documents.
(() => {
  const channel = window.webkit.messageHandlers.tessaro;
  const answer = (text) =>
    document.dispatchEvent(new CustomEvent('tessaro:answer', { detail: text }));
  document.addEventListener('tessaro:call', (event) => {
    const text = event.detail;
    if (typeof text !== 'string') return;
    channel.postMessage(text).then(answer, (error) => {
      let id = null;
      try {
        id = JSON.parse(text).id;
      } catch {
        // the host could not read it either; the page's bridge only sends valid JSON
      }
      const message = error instanceof Error ? error.message : String(error);
      answer(JSON.stringify({ id, ok: false, error: message }));
    });
  });
})();
