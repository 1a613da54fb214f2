import { writeFileSync } from 'node:fs';
import { tmpdir } from 'node:os';
import { join } from 'node:path';
import type { CDPSession, Page } from 'playwright-core';
import { it } from 'vitest';
import { launchBrowser } from '../tests/e2e/support/browser';
import { chatUser, openSignedIn, type ChatUser } from '../tests/e2e/support/chatSetup';
import { startService } from '../tests/e2e/support/service';
import { largeDocument } from './notes-document';
import { summariseTrace, type TraceEvent } from './notes-editor.trace-summary';

// Where the notes editor's time goes with the benchmark's large document: a CPU profile of
// opening it and one of typing in it, each summed by function, and the profile of each slow key.

const BLOCKS = 2000;
const KEYS = 60;
const SLOW_KEY_MS = 500;
const SAVE_PATH = '/api/vip/lumo_note/update_document_content';
const editor = '[data-slate-editor="true"]';
const line = (name: string) => `[data-list="private"][title="${name}"]`;

interface ProfileNode {
  id: number;
  callFrame: { functionName: string; url: string; lineNumber: number; columnNumber: number };
  children?: number[];
}
interface Profile {
  nodes: ProfileNode[];
  startTime: number;
  samples: number[];
  timeDeltas: number[];
}

const frameName = ({ callFrame: f }: ProfileNode) =>
  `${f.functionName || '(anonymous)'} ${f.url.split('/').pop()}:${f.lineNumber}:${f.columnNumber}`;

/** Milliseconds per function, its own and with what it called, from `from` to `to` (µs). */
function summarise(profile: Profile, from = -Infinity, to = Infinity, top = 30): string {
  const byId = new Map(profile.nodes.map((n) => [n.id, n]));
  const parent = new Map<number, number>();
  for (const n of profile.nodes) for (const c of n.children ?? []) parent.set(c, n.id);
  const own = new Map<string, number>();
  const total = new Map<string, number>();
  const add = (m: Map<string, number>, k: string, ms: number) => m.set(k, (m.get(k) ?? 0) + ms);
  let time = profile.startTime;
  let sampled = 0;
  for (let i = 0; i < profile.samples.length; i++) {
    time += profile.timeDeltas[i];
    if (time < from || time > to) continue;
    const ms = (profile.timeDeltas[i + 1] ?? 0) / 1000;
    sampled += ms;
    add(own, frameName(byId.get(profile.samples[i])!), ms);
    // A recursive function counts once per sample in the totals.
    const seen = new Set<string>();
    for (let id: number | undefined = profile.samples[i]; id !== undefined; id = parent.get(id)) {
      const name = frameName(byId.get(id)!);
      if (!seen.has(name)) add(total, name, ms);
      seen.add(name);
    }
  }
  const list = (m: Map<string, number>) =>
    [...m]
      .sort((a, b) => b[1] - a[1])
      .slice(0, top)
      .map(([name, ms]) => `  ${ms.toFixed(1).padStart(8)} ms  ${name}`)
      .join('\n');
  return `sampled ${sampled.toFixed(0)} ms\n-- self\n${list(own)}\n-- total\n${list(total)}`;
}

async function createDocument(user: ChatUser, name: string, content: unknown[]) {
  const created = await user.api('/api/vip/lumo_note/create_view', {
    name,
    layout: 'default',
    parent_view_id: 1,
  });
  const saved = await user.api(SAVE_PATH, { view_id: created.view_id, view_content: content });
  if (saved.Status !== 200) throw new Error(`save: ${JSON.stringify(saved).slice(0, 300)}`);
}

/** Runs `work` under the CPU profiler; `offset` turns the page's clock (ms) into the profile's (µs). */
async function profiled<T>(cdp: CDPSession, page: Page, work: () => Promise<T>) {
  await cdp.send('Profiler.enable');
  await cdp.send('Profiler.setSamplingInterval', { interval: 200 });
  await cdp.send('Profiler.start');
  const pageStart = await page.evaluate(() => performance.now());
  const result = await work();
  const { profile } = (await cdp.send('Profiler.stop')) as unknown as { profile: Profile };
  return {
    result,
    profile,
    toProfile: (ms: number) => profile.startTime + (ms - pageStart) * 1000,
  };
}

const TRACE_CATEGORIES = [
  'toplevel',
  'devtools.timeline',
  'disabled-by-default-devtools.timeline',
  'v8',
  'blink',
  'cc',
  '__metadata',
].join(',');

/** Runs `work` under a Chromium trace; the events and the page's clock turned into the trace's. */
async function traced<T>(cdp: CDPSession, page: Page, work: () => Promise<T>) {
  const events: TraceEvent[] = [];
  cdp.on('Tracing.dataCollected', ({ value }) => events.push(...(value as TraceEvent[])));
  const complete = new Promise((resolve) => cdp.once('Tracing.tracingComplete', resolve));
  await cdp.send('Tracing.start', { categories: TRACE_CATEGORIES, transferMode: 'ReportEvents' });
  const pageStart = await page.evaluate(() => performance.now());
  const wallStart = Date.now();
  const result = await work();
  const wallEnd = Date.now();
  await cdp.send('Tracing.end');
  await complete;
  // The trace's clock: the first and last events of the page's main thread bound the work.
  const stamps = events.filter((e) => e.ph === 'X').map((e) => e.ts);
  const last = Math.max(...stamps);
  return { result, events, from: last - (wallEnd - wallStart) * 1000, to: last, pageStart };
}

/** From the click on the document's line: its load's reply, the editor's first and full show. */
function open(page: Page, name: string, blocks: number) {
  return page.evaluate(
    async ({ selector, editor, blocks }) => {
      const marks: Record<string, number> = {};
      const start = performance.now();
      new PerformanceObserver((list) => {
        for (const entry of list.getEntries() as PerformanceResourceTiming[])
          if (entry.name.includes('open_view')) marks.loaded = entry.responseEnd - start;
      }).observe({ type: 'resource' });
      document.querySelector<HTMLElement>(selector)!.click();
      await new Promise<void>((resolve) => {
        const tick = () => {
          const root = document.querySelector(editor);
          if (root && !marks.shown) marks.shown = performance.now() - start;
          const all =
            root?.getAttribute('contenteditable') === 'true' &&
            root.querySelectorAll('[data-slate-node="element"]').length >= blocks;
          if (all) resolve();
          else requestAnimationFrame(tick);
        };
        tick();
      });
      await new Promise((resolve) => requestAnimationFrame(resolve));
      marks.editable = performance.now() - start;
      // The editor's own script, fetched when the section shows: its arrival, from the click.
      (window as unknown as { __openStart: number }).__openStart = start;
      return marks;
    },
    { selector: line(name), editor, blocks },
  );
}

/** Each key's press time and the end of the frame painted after it, on the page's clock. */
async function typeKeys(page: Page): Promise<[number, number][]> {
  await page.evaluate(() => {
    const w = window as unknown as { __keys: [number, number][] };
    w.__keys = [];
    document.addEventListener(
      'keydown',
      (event) => {
        const pressed = event.timeStamp;
        requestAnimationFrame(() => {
          const channel = new MessageChannel();
          channel.port1.onmessage = () => w.__keys.push([pressed, performance.now()]);
          channel.port2.postMessage(null);
        });
      },
      { capture: true },
    );
  });
  for (let i = 0; i < KEYS; i++) {
    await page.keyboard.press(i % 10 === 9 ? 'Space' : 'KeyA');
    await page.waitForFunction((n) => (window as any).__keys.length >= n, i + 1);
  }
  return page.evaluate(() => (window as unknown as { __keys: [number, number][] }).__keys);
}

it('notes editor profile', async () => {
  const service = await startService();
  const browser = await launchBrowser();
  try {
    const user = await chatUser(service, '13900000801');
    await createDocument(user, '大文档', largeDocument(BLOCKS, 20, 48 * 1024));
    const page = browser.page;
    await page.setViewportSize({ width: 1280, height: 900 });
    let saves = 0;
    page.on('request', (request) => {
      if (request.url().endsWith(SAVE_PATH)) saves += 1;
    });
    await openSignedIn(page, service, user);
    await page.click('[title="笔记"]');
    await page.locator(line('大文档')).waitFor();
    const cdp = await page.context().newCDPSession(page);

    const opening = await profiled(cdp, page, () => open(page, '大文档', BLOCKS));
    // What the page fetched around the open (scripts the editor waits for, the document).
    const fetched = await page.evaluate(() => {
      const start = (window as unknown as { __openStart: number }).__openStart;
      return (performance.getEntriesByType('resource') as PerformanceResourceTiming[])
        .filter((e) => e.responseEnd > start - 5000 && !e.name.startsWith('data:'))
        .map(
          (e) =>
            `${(e.startTime - start).toFixed(0)}..${(e.responseEnd - start).toFixed(0)} ms ${e.name.split('/').pop()}`,
        );
    });
    console.log(`FETCHED around the open:\n  ${fetched.join('\n  ')}`);
    const marks = Object.entries(opening.result).map(([k, ms]) => `${k} ${ms.toFixed(0)} ms`);
    const profileFile = join(tmpdir(), `notes-editor-open-${process.pid}.cpuprofile`);
    writeFileSync(profileFile, JSON.stringify(opening.profile));
    console.log(
      `OPEN: ${marks.join(', ')} (profile: ${profileFile})\n${summarise(opening.profile)}`,
    );

    // The same open again under a trace: where the main thread's time goes beside script (style,
    // layout, paint, garbage collection) and what the other threads of the page do meanwhile.
    await page.reload();
    await page.click('[title="笔记"]');
    await page.locator(line('大文档')).waitFor();
    const tracing = await page.context().newCDPSession(page);
    const trace = await traced(tracing, page, () => open(page, '大文档', BLOCKS));
    console.log(
      `OPEN TRACED: ${Object.entries(trace.result)
        .map(([k, ms]) => `${k} ${ms.toFixed(0)} ms`)
        .join(', ')}`,
    );
    const traceFile = join(tmpdir(), `notes-editor-open-${process.pid}.trace.json`);
    writeFileSync(traceFile, JSON.stringify({ traceEvents: trace.events }));
    console.log(`trace: ${traceFile}`);
    console.log(summariseTrace(trace.events, trace.from, trace.to));

    await page.locator(`${editor} [data-slate-node="element"]`).first().click();
    await page.keyboard.press('End');
    const savesBefore = saves;
    const typing = await profiled(cdp, page, () => typeKeys(page));
    const keys = typing.result.map(([pressed, painted]) => painted - pressed);
    console.log(`TYPING: ${saves - savesBefore} saves sent while typing ${KEYS} keys`);
    console.log(`key to paint (ms): ${keys.map((k) => k.toFixed(0)).join(' ')}`);
    console.log(summarise(typing.profile));
    for (const [pressed, painted] of typing.result) {
      if (painted - pressed < SLOW_KEY_MS) continue;
      console.log(`SLOW KEY: ${(painted - pressed).toFixed(0)} ms`);
      console.log(
        summarise(typing.profile, typing.toProfile(pressed), typing.toProfile(painted), 15),
      );
    }
  } finally {
    await browser.close();
    await service.stop();
  }
});
