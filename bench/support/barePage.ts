// The baseline page of the latency benchmarks, served by the timed vendor from its own origin:
// it reads the vendor directly, with no service and no interface in between, and does what the
// interface's figures are compared with. Per run: a streamed answer whose pieces are appended to
// a DOM node (first line read, first character in the DOM), and a whole answer (round trip).
// It posts its figures, with its clock against the vendor's, to /bare/result.
//   GET /bare?runs=N&marker=C&tag=T     C: the answer's first character; T: makes the questions
//                                        (bare-T-stream-i, bare-T-whole-i) unique to this load

export const BARE_PAGE = `<!doctype html>
<html><head><meta charset="utf-8"><title>bare</title></head>
<body><div id="out"></div><script>
const now = () => performance.timeOrigin + performance.now();
const out = document.getElementById('out');
const params = new URLSearchParams(location.search);
const runs = Number(params.get('runs') || 5);
const marker = params.get('marker') || '';
const tag = params.get('tag') || '';

const post = (question, stream) => fetch('/v1/chat/completions', {
  method: 'POST',
  headers: { 'Content-Type': 'application/json' },
  body: JSON.stringify({ model: 'bench', stream, messages: [{ role: 'user', content: question }] }),
});

const shownWhen = (check) => new Promise((resolve) => {
  const observer = new MutationObserver(() => {
    if (!check()) return;
    observer.disconnect();
    resolve(now());
  });
  observer.observe(out, { childList: true, subtree: true, characterData: true });
});

async function streamRun(question) {
  out.textContent = '';
  const shown = shownWhen(() => out.textContent.includes(marker));
  const startAt = now();
  const response = await post(question, true);
  const reader = response.body.getReader();
  const decoder = new TextDecoder();
  let buffer = '';
  let lineAt;
  for (;;) {
    const { value, done } = await reader.read();
    if (done) break;
    buffer += decoder.decode(value, { stream: true });
    for (let end = buffer.indexOf('\\n'); end >= 0; end = buffer.indexOf('\\n')) {
      const line = buffer.slice(0, end);
      buffer = buffer.slice(end + 1);
      if (!line.startsWith('data: ') || line === 'data: [DONE]') continue;
      const piece = JSON.parse(line.slice(6)).choices[0].delta.content;
      if (!piece) continue;
      if (lineAt === undefined) lineAt = now();
      out.append(piece);
    }
  }
  return { question, startAt, lineAt, shownAt: await shown };
}

async function wholeRun(question) {
  const startAt = now();
  const response = await post(question, false);
  await response.json();
  return { question, startAt, endAt: now() };
}

async function clock() {
  let best = { offset: 0, bound: Infinity };
  for (let i = 0; i < 20; i++) {
    const sent = now();
    const vendor = Number(await (await fetch('/clock')).text());
    const back = now();
    if ((back - sent) / 2 < best.bound) best = { offset: (sent + back) / 2 - vendor, bound: (back - sent) / 2 };
  }
  return best;
}

(async () => {
  const result = { streams: [], wholes: [] };
  try {
    result.clock = await clock();
    for (let i = 0; i < runs; i++) {
      result.streams.push(await streamRun('bare-' + tag + '-stream-' + i));
      result.wholes.push(await wholeRun('bare-' + tag + '-whole-' + i));
    }
  } catch (error) {
    result.error = String(error);
  }
  await fetch('/bare/result', { method: 'POST', body: JSON.stringify(result) });
})();
</script></body></html>
`;
