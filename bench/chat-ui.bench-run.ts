import { basename } from 'node:path';
import type { Page } from 'playwright-core';
import { it } from 'vitest';
import { launchBrowser, type Browser } from '../tests/e2e/support/browser';
import {
  addFakeModel,
  chatUser,
  MODEL_LABEL,
  openSignedIn,
  type ChatUser,
} from '../tests/e2e/support/chatSetup';
import { startFakeVendor, type FakeVendor } from '../tests/e2e/support/fakeVendor';
import { startService, type RunningService } from '../tests/e2e/support/service';
import { CLICK_MARK, layoutsWhileOpening, SHOWN_MARK, type LayoutFigures } from './chat-ui.layouts';

// Figures for the chat page under a large history and a long conversation, each beside a
// small baseline measured in the same run. Times are taken inside the page, from the click to
// the first animation frame after the conversation is shown: its messages are in the list and
// the last one is in view; and, apart, until the answers in view are typeset and highlighted.
// The layouts the browser runs while a long conversation opens are counted from a trace.

const RUNS = Number(process.env.BENCH_RUNS ?? 5);
const CONVERSATIONS = 5000;
const EXCHANGES = 500; // 1,000 messages
/** Opens of the long conversation traced for its layouts, apart from the timed ones. */
const TRACED_OPENS = 5;

async function inParallel<T>(items: T[], width: number, work: (item: T) => Promise<unknown>) {
  let next = 0;
  await Promise.all(
    Array.from({ length: width }, async () => {
      while (next < items.length) await work(items[next++]);
    }),
  );
}

async function addChat(user: ChatUser, title: string): Promise<number> {
  const reply = await user.api('/api/vip/lumo_chat/add_chat', {
    chat_title: title,
    chat_content: [],
    is_open: 0,
    is_favorite: 0,
  });
  if (reply.Status !== 200) throw new Error(`add_chat: ${JSON.stringify(reply)}`);
  await user.api('/api/vip/lumo_chat/update_chat_model', {
    chat_id: reply.chat_id,
    model_name: MODEL_LABEL,
    model_type: 'openai',
  });
  return reply.chat_id as number;
}

/** Milliseconds from clicking `clickSelector` until `ready()` holds and a frame has passed. */
function timeClick(page: Page, clickSelector: string, ready: string): Promise<number> {
  return page.evaluate(
    async ({ clickSelector, ready, marks }) => {
      const check = new Function(`return (${ready})`) as () => boolean;
      const target = document.querySelector<HTMLElement>(clickSelector);
      if (!target) throw new Error(`nothing to click at ${clickSelector}`);
      performance.mark(marks[0]);
      const start = performance.now();
      target.click();
      await new Promise<void>((resolve) => {
        const tick = () => (check() ? resolve() : requestAnimationFrame(tick));
        tick();
      });
      await new Promise((resolve) => requestAnimationFrame(resolve));
      const time = performance.now() - start;
      performance.mark(marks[1]);
      return time;
    },
    { clickSelector, ready, marks: [CLICK_MARK, SHOWN_MARK] },
  );
}

const median = (values: number[]) => {
  const sorted = [...values].sort((a, b) => a - b);
  return sorted[Math.floor(sorted.length / 2)];
};

/** One time from clicking the AI section, after leaving it, to its sidebar drawn. */
async function sidebarTime(page: Page, rowsExpected: number): Promise<number> {
  await page.click('[title="设置"]');
  await page.getByTestId('chat-sidebar').waitFor({ state: 'detached' });
  return timeClick(
    page,
    '[title="AI对话"]',
    `document.querySelectorAll('[data-list-type="private"]').length >= ${rowsExpected}`,
  );
}

/** Holds once every answer in view has its math typeset and its code highlighted. */
const ANSWERS_IN_VIEW_FINISHED = `(() => {
  const box = document.querySelector('[data-testid="message-area"]').getBoundingClientRect();
  return [...document.querySelectorAll('.message-row[data-role="assistant"]')].every((row) => {
    const rect = row.getBoundingClientRect();
    if (rect.bottom <= box.top || rect.top >= box.bottom) return true;
    return row.querySelector('mjx-container') !== null && row.querySelector('code[data-highlit]') !== null;
  });
})()`;

interface Conversation {
  title: string;
  id: number;
  rows: number;
}

/**
 * One time from clicking `target` in the sidebar, with `other` open before it, to its messages
 * shown with the last one in view and `finished` holding.
 */
async function openTime(
  page: Page,
  target: Conversation,
  other: Conversation,
  finished = 'true',
): Promise<number> {
  // Open another conversation first, so each run draws the target afresh.
  await page.click(`[data-list-type="private"][title="${other.title}"]`);
  await page.waitForSelector(`[data-testid="message-area"][data-chat-id="${other.id}"]`);
  return timeClick(
    page,
    `[data-list-type="private"][title="${target.title}"]`,
    `(() => {
      const area = document.querySelector('[data-testid="message-area"]');
      if (area?.dataset.chatId !== '${target.id}' || area.dataset.messages !== '${target.rows}') return false;
      if (${target.rows} === 0) return true;
      const rows = area.querySelectorAll('.message-row');
      const last = rows[rows.length - 1]?.getBoundingClientRect();
      const box = area.getBoundingClientRect();
      return last !== undefined && last.top < box.bottom && last.bottom > box.top;
    })() && ${finished}`,
  );
}

/**
 * A service serving one build of the interface, seeded, and a browser signed in for each user:
 * a page of its own each, since a page in the background gets no animation frames to time by.
 */
interface Build {
  label: string;
  service: RunningService;
  browsers: Browser[];
  smallPage: Page;
  bigPage: Page;
  long: Conversation;
  empty: Conversation;
}

async function setUpBuild(dir: string | undefined, vendor: FakeVendor): Promise<Build> {
  if (dir) process.env.TESSARO_UI_DIR = dir;
  const service = await startService();
  const label = dir ? basename(dir) : 'interface';
  const big = await chatUser(service, '13900000700');
  const small = await chatUser(service, '13900000701');
  await addFakeModel(big, vendor);
  await addFakeModel(small, vendor);

  const seeded = Date.now();
  const titles = Array.from({ length: CONVERSATIONS - 2 }, (_, i) => `对话 ${i + 1}`);
  await inParallel(titles, 8, (title) => addChat(big, title));
  const emptyId = await addChat(big, '空对话');
  const longId = await addChat(big, '长对话');
  for (let i = 0; i < EXCHANGES; i++) {
    const reply = await big.api('/api/vip/ai/chats', {
      model: MODEL_LABEL,
      messages: [{ role: 'user', content: [{ type: 'text', text: `第 ${i + 1} 个问题` }] }],
      stream: false,
      chat_id: longId,
    });
    if (reply.Status !== 200) throw new Error(`chat: ${JSON.stringify(reply)}`);
  }
  // The service may have proposed a title for the long conversation; keep ours.
  await big.api('/api/vip/lumo_chat/rename_chat', { chat_id: longId, chat_title: '长对话' });
  await addChat(small, '唯一的对话');
  console.log(
    `${label}: seeded ${CONVERSATIONS} conversations and ${EXCHANGES * 2} messages in ${((Date.now() - seeded) / 1000).toFixed(1)} s`,
  );

  const browsers = [await launchBrowser(), await launchBrowser()];
  const [smallPage, bigPage] = browsers.map((browser) => browser.page);
  await openSignedIn(smallPage, service, small);
  await smallPage.locator(`[data-list-type="private"][title="唯一的对话"]`).waitFor();
  await openSignedIn(bigPage, service, big);
  await bigPage.locator('[data-list-type="private"]').nth(99).waitFor({ timeout: 120_000 });
  return {
    label,
    service,
    browsers,
    smallPage,
    bigPage,
    long: { title: '长对话', id: longId, rows: EXCHANGES * 2 },
    empty: { title: '空对话', id: emptyId, rows: 0 },
  };
}

interface Samples {
  smallSidebar: number[];
  bigSidebar: number[];
  emptyOpen: number[];
  longOpen: number[];
  longFinished: number[];
}

/** One sample of every figure of `build`. */
async function sampleOnce(build: Build, samples: Samples) {
  const { smallPage, bigPage, long, empty } = build;
  samples.smallSidebar.push(await sidebarTime(smallPage, 1));
  samples.bigSidebar.push(await sidebarTime(bigPage, 100));
  samples.emptyOpen.push(await openTime(bigPage, empty, long));
  samples.longOpen.push(await openTime(bigPage, long, empty));
  // Every answer of the fake vendor holds math and code, typeset and highlighted after the
  // messages are drawn.
  samples.longFinished.push(await openTime(bigPage, long, empty, ANSWERS_IN_VIEW_FINISHED));
}

it('chat page figures', async () => {
  // BENCH_UI_DIRS: builds of the interface to compare in one sitting (comma-separated); their
  // samples take turns, so a change of the machine's load falls on each of them alike.
  const dirs = process.env.BENCH_UI_DIRS?.split(',').filter(Boolean) ?? [undefined];
  const vendor = await startFakeVendor();
  const builds: Build[] = [];
  try {
    for (const dir of dirs) builds.push(await setUpBuild(dir, vendor));
    const samples = builds.map((): Samples => ({
      smallSidebar: [],
      bigSidebar: [],
      emptyOpen: [],
      longOpen: [],
      longFinished: [],
    }));
    for (let run = 0; run < RUNS; run++) {
      for (const [index, build] of builds.entries()) await sampleOnce(build, samples[index]);
    }
    const layouts = builds.map((): LayoutFigures[] => []);
    for (let run = 0; run < TRACED_OPENS; run++) {
      for (const [index, { bigPage, long, empty }] of builds.entries()) {
        layouts[index].push(
          await layoutsWhileOpening(bigPage, () => openTime(bigPage, long, empty)),
        );
      }
    }

    const line = (name: string, values: number[], base: number[]) =>
      console.log(
        `${name.padEnd(44)} median ${median(values).toFixed(1).padStart(8)} ms   ` +
          `baseline ${median(base).toFixed(1).padStart(7)} ms   ratio ${(median(values) / median(base)).toFixed(2)}`,
      );
    console.log(`chat page, ${RUNS} runs each (Chromium headless)`);
    for (const [index, { label }] of builds.entries()) {
      const s = samples[index];
      if (builds.length > 1) console.log(`-- ${label}`);
      line(`sidebar drawn, ${CONVERSATIONS} conversations`, s.bigSidebar, s.smallSidebar);
      line(`messages drawn, ${EXCHANGES * 2} messages`, s.longOpen, s.emptyOpen);
      line(`answers in view typeset, ${EXCHANGES * 2} messages`, s.longFinished, s.emptyOpen);
      const traced = layouts[index];
      const figure = (pick: (f: LayoutFigures) => number, digits = 0) =>
        median(traced.map(pick)).toFixed(digits);
      console.log(
        `layouts, click to messages drawn, ${EXCHANGES * 2} messages: ` +
          `${figure((f) => f.count)} (${figure((f) => f.ms, 1)} ms), forced by scripts ` +
          `${figure((f) => f.forced)} (${figure((f) => f.forcedMs, 1)} ms); median of ${TRACED_OPENS} traced opens`,
      );
    }
  } finally {
    for (const { browsers, service } of builds) {
      for (const browser of browsers) await browser.close();
      await service.stop();
    }
    await vendor.close();
  }
});
