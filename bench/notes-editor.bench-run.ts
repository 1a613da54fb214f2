import { loadavg } from 'node:os';
import { basename } from 'node:path';
import type { Page } from 'playwright-core';
import { it } from 'vitest';
import { launchBrowser, type Browser } from '../tests/e2e/support/browser';
import { chatUser, openSignedIn, type ChatUser } from '../tests/e2e/support/chatSetup';
import { startService, type RunningService } from '../tests/e2e/support/service';
import { largeDocument } from './notes-document';
import { mainThreadCpu, type TraceEvent } from './notes-editor.trace-summary';

// Figures for the notes editor under a large document, each beside an empty document measured
// in the same run: from the click on the document's line to an editable editor holding all its
// blocks, and from a key press to the next frame painted after it.

const RUNS = Number(process.env.BENCH_RUNS ?? 5);
const BLOCKS = 2000;
const IMAGE_EVERY = 20; // 100 images
const IMAGE_BYTES = 48 * 1024; // about 4.9 MB of pictures
const KEYS = 60; // key presses per typing measurement

const editor = '[data-slate-editor="true"]';
const line = (name: string) => `[data-list="private"][title="${name}"]`;

async function createDocument(user: ChatUser, name: string, content: unknown[]): Promise<number> {
  const created = await user.api('/api/vip/lumo_note/create_view', {
    name,
    layout: 'default',
    parent_view_id: 1,
  });
  if (created.Status !== 200) throw new Error(`create_view: ${JSON.stringify(created)}`);
  const id = created.view_id as number;
  const saved = await user.api('/api/vip/lumo_note/update_document_content', {
    view_id: id,
    view_content: content,
  });
  if (saved.Status !== 200) throw new Error(`save: ${JSON.stringify(saved).slice(0, 300)}`);
  return id;
}

/** A fresh page on the notes section, so that no editor instance of an earlier run is kept. */
async function freshNotes(page: Page, name: string) {
  await page.reload();
  await page.click('[title="笔记"]');
  await page.locator(line(name)).waitFor();
}

interface OpenTimes {
  /** The editor on screen and editable, with the blocks it shows first. */
  shown: number;
  /** Every one of the document's blocks in the page. */
  all: number;
  /** The page's main thread's processor time over the open. */
  cpu?: number;
}

/** Milliseconds from the click on the document's line to an editable editor on screen, and to
 * one holding all `blocks` blocks, each with a frame painted after it. */
function timeOpen(page: Page, name: string, blocks: number): Promise<OpenTimes> {
  return page.evaluate(
    async ({ selector, editor, blocks }) => {
      const target = document.querySelector<HTMLElement>(selector);
      if (!target) throw new Error(`no line ${selector}`);
      const editable = () =>
        document.querySelector(editor)?.getAttribute('contenteditable') === 'true';
      const complete = () =>
        editable() &&
        document.querySelector(editor)!.querySelectorAll('[data-slate-node="element"]').length >=
          blocks;
      const painted = () => new Promise((resolve) => requestAnimationFrame(resolve));
      const until = (ready: () => boolean) =>
        new Promise<void>((resolve) => {
          const tick = () => (ready() ? resolve() : requestAnimationFrame(tick));
          tick();
        });
      const start = performance.now();
      target.click();
      await until(editable);
      await painted();
      const shown = performance.now() - start;
      await until(complete);
      await painted();
      return { shown, all: Math.max(shown, performance.now() - start) };
    },
    { selector: line(name), editor, blocks },
  );
}

/** Key-to-paint latencies: from each key's event time to the end of the frame that follows it. */
async function typingLatencies(page: Page): Promise<number[]> {
  await page.evaluate(() => {
    const w = window as unknown as { __latencies: number[] };
    w.__latencies = [];
    document.addEventListener(
      'keydown',
      (event) => {
        const pressed = event.timeStamp;
        requestAnimationFrame(() => {
          // A message posted from the frame callback runs once that frame has been painted.
          const channel = new MessageChannel();
          channel.port1.onmessage = () => w.__latencies.push(performance.now() - pressed);
          channel.port2.postMessage(null);
        });
      },
      { capture: true },
    );
  });
  for (let i = 0; i < KEYS; i++) {
    await page.keyboard.press(i % 10 === 9 ? 'Space' : 'KeyA');
    await page.waitForFunction((n) => (window as any).__latencies.length >= n, i + 1);
  }
  return page.evaluate(() => (window as unknown as { __latencies: number[] }).__latencies);
}

const quantile = (values: number[], q: number) => {
  const sorted = [...values].sort((a, b) => a - b);
  return sorted[Math.min(sorted.length - 1, Math.floor(q * sorted.length))];
};
const median = (values: number[]) => quantile(values, 0.5);

/** Runs `work` under a trace of the browser's top-level tasks; the page's main thread's
 * processor time over it (ms). Unlike the clock, it leaves out the time other programs ran. */
async function processorTime<T>(page: Page, work: () => Promise<T>): Promise<[T, number]> {
  const cdp = await page.context().newCDPSession(page);
  try {
    const events: TraceEvent[] = [];
    cdp.on('Tracing.dataCollected', ({ value }) => events.push(...(value as TraceEvent[])));
    const complete = new Promise((resolve) => cdp.once('Tracing.tracingComplete', resolve));
    await cdp.send('Tracing.start', {
      categories: 'toplevel,__metadata',
      transferMode: 'ReportEvents',
    });
    const result = await work();
    await cdp.send('Tracing.end');
    await complete;
    return [result, mainThreadCpu(events)];
  } finally {
    await cdp.detach();
  }
}

/** One open of a document on a fresh page, with the main thread's processor time it took. */
async function freshOpen(page: Page, name: string, blocks: number): Promise<OpenTimes> {
  await freshNotes(page, name);
  const [times, cpu] = await processorTime(page, () => timeOpen(page, name, blocks));
  return { ...times, cpu };
}

/** Key-to-paint latencies typing into the first paragraph, with the whole document laid out. */
async function typeIn(page: Page, name: string, blocks: number): Promise<number[]> {
  await freshOpen(page, name, blocks);
  await page.locator(`${editor} [data-slate-node="element"]`).first().click();
  await page.keyboard.press('End');
  return typingLatencies(page);
}

interface Build {
  label: string;
  service: RunningService;
  browser: Browser;
}

/** A service serving the interface in `dir`, a browser signed in on it, and both documents. */
async function setUpBuild(dir: string | undefined, index: number, big: unknown[]): Promise<Build> {
  if (dir) process.env.TESSARO_UI_DIR = dir;
  const service = await startService();
  const browser = await launchBrowser();
  const user = await chatUser(service, `1390000080${index}`);
  await createDocument(user, '大文档', big);
  await createDocument(user, '空文档', [{ type: 'p', children: [{ text: '' }] }]);
  await browser.page.setViewportSize({ width: 1280, height: 900 });
  await openSignedIn(browser.page, service, user);
  return { label: dir ? basename(dir) : 'interface', service, browser };
}

it('notes editor figures', async () => {
  // BENCH_UI_DIRS: builds of the interface to compare in one sitting (comma-separated); their
  // opens take turns, so a change of the machine's load falls on each of them alike.
  const dirs = process.env.BENCH_UI_DIRS?.split(',').filter(Boolean) ?? [undefined];
  const big = largeDocument(BLOCKS, IMAGE_EVERY, IMAGE_BYTES);
  const bytes = Buffer.byteLength(JSON.stringify(big));
  const builds: Build[] = [];
  try {
    for (const [index, dir] of dirs.entries()) builds.push(await setUpBuild(dir, index, big));
    const opens = builds.map(() => ({ empty: [] as OpenTimes[], large: [] as OpenTimes[] }));
    for (let run = 0; run < RUNS; run++) {
      for (const [index, { browser }] of builds.entries()) {
        opens[index].empty.push(await freshOpen(browser.page, '空文档', 1));
        opens[index].large.push(await freshOpen(browser.page, '大文档', BLOCKS));
      }
    }

    const row = (name: string, value: number, base: number) =>
      console.log(
        `${name.padEnd(46)} ${value.toFixed(1).padStart(8)} ms   baseline ${base
          .toFixed(1)
          .padStart(7)} ms   ratio ${(value / base).toFixed(2)}`,
      );
    console.log(
      `notes editor: ${BLOCKS} blocks, ${BLOCKS / IMAGE_EVERY} images, ` +
        `${(bytes / 1024 / 1024).toFixed(1)} MB stored; baseline an empty document ` +
        `(Chromium headless, ${RUNS} opens, ${KEYS} keys); load ${loadavg()
          .map((l) => l.toFixed(2))
          .join(' ')}`,
    );
    for (const [index, { label, browser }] of builds.entries()) {
      // Typing last, in the document each page has open.
      const emptyKeys = await typeIn(browser.page, '空文档', 1);
      const largeKeys = await typeIn(browser.page, '大文档', BLOCKS);
      if (builds.length > 1) console.log(`-- ${label}`);
      const { large, empty } = opens[index];
      row(
        'click to editor shown, median',
        median(large.map((o) => o.shown)),
        median(empty.map((o) => o.shown)),
      );
      row(
        'click to all blocks in the page, median',
        median(large.map((o) => o.all)),
        median(empty.map((o) => o.all)),
      );
      row(
        'main thread processor time, open, median',
        median(large.map((o) => o.cpu ?? 0)),
        median(empty.map((o) => o.cpu ?? 0)),
      );
      console.log(
        `  opens of the large document (shown / all / processor, ms): ${large
          .map((o) => `${o.shown.toFixed(0)}/${o.all.toFixed(0)}/${(o.cpu ?? 0).toFixed(0)}`)
          .join('  ')}`,
      );
      row('key to paint, median', median(largeKeys), median(emptyKeys));
      row('key to paint, 95th percentile', quantile(largeKeys, 0.95), quantile(emptyKeys, 0.95));
    }
  } finally {
    for (const { browser, service } of builds) {
      await browser.close();
      await service.stop();
    }
  }
});
