import type { Page } from 'playwright-core';
import { it } from 'vitest';
import { launchBrowser } from '../tests/e2e/support/browser';
import {
  addFakeModel,
  chatUser,
  MODEL_LABEL,
  openSignedIn,
  type ChatUser,
} from '../tests/e2e/support/chatSetup';
import { startFakeVendor } from '../tests/e2e/support/fakeVendor';
import { startService } from '../tests/e2e/support/service';

// Figures for the chat page under a large history and a long conversation, each beside a
// small baseline measured in the same run. Times are taken inside the page, from the click to
// the first animation frame after the conversation is shown: its messages are in the list and
// the last one is in view; and, apart, until the answers in view are typeset and highlighted.

const RUNS = Number(process.env.BENCH_RUNS ?? 5);
const CONVERSATIONS = 5000;
const EXCHANGES = 500; // 1,000 messages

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
    async ({ clickSelector, ready }) => {
      const check = new Function(`return (${ready})`) as () => boolean;
      const target = document.querySelector<HTMLElement>(clickSelector);
      if (!target) throw new Error(`nothing to click at ${clickSelector}`);
      const start = performance.now();
      target.click();
      await new Promise<void>((resolve) => {
        const tick = () => (check() ? resolve() : requestAnimationFrame(tick));
        tick();
      });
      await new Promise((resolve) => requestAnimationFrame(resolve));
      return performance.now() - start;
    },
    { clickSelector, ready },
  );
}

const median = (values: number[]) => {
  const sorted = [...values].sort((a, b) => a - b);
  return sorted[Math.floor(sorted.length / 2)];
};

async function sidebarTimes(page: Page, rowsExpected: number): Promise<number[]> {
  const times: number[] = [];
  for (let run = 0; run < RUNS; run++) {
    await page.click('[title="设置"]');
    await page.getByTestId('chat-sidebar').waitFor({ state: 'detached' });
    times.push(
      await timeClick(
        page,
        '[title="AI对话"]',
        `document.querySelectorAll('[data-list-type="private"]').length >= ${rowsExpected}`,
      ),
    );
  }
  return times;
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

async function conversationTimes(
  page: Page,
  target: { title: string; id: number; rows: number },
  other: { title: string; id: number },
  finished = 'true',
): Promise<number[]> {
  const times: number[] = [];
  for (let run = 0; run < RUNS; run++) {
    // Open another conversation first, so each run draws the target afresh.
    await page.click(`[data-list-type="private"][title="${other.title}"]`);
    await page.waitForSelector(`[data-testid="message-area"][data-chat-id="${other.id}"]`);
    times.push(
      await timeClick(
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
      ),
    );
  }
  return times;
}

it('chat page figures', async () => {
  const vendor = await startFakeVendor();
  const service = await startService();
  const browser = await launchBrowser();
  try {
    const big = await chatUser(service, '13900000700');
    const small = await chatUser(service, '13900000701');
    await addFakeModel(big, vendor);
    await addFakeModel(small, vendor);

    let seeded = Date.now();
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
      `seeded ${CONVERSATIONS} conversations and ${EXCHANGES * 2} messages in ${((Date.now() - seeded) / 1000).toFixed(1)} s`,
    );
    seeded = Date.now();

    const page = browser.page;
    await openSignedIn(page, service, small);
    await page.locator(`[data-list-type="private"][title="唯一的对话"]`).waitFor();
    const smallSidebar = await sidebarTimes(page, 1);
    const second = await browser.context.newPage();
    await openSignedIn(second, service, big);
    await second.locator('[data-list-type="private"]').nth(99).waitFor({ timeout: 120_000 });
    const bigSidebar = await sidebarTimes(second, 100);
    const emptyOpen = await conversationTimes(
      second,
      { title: '空对话', id: emptyId, rows: 0 },
      { title: '长对话', id: longId },
    );
    const longOpen = await conversationTimes(
      second,
      { title: '长对话', id: longId, rows: EXCHANGES * 2 },
      { title: '空对话', id: emptyId },
    );
    // Every answer of the fake vendor holds math and code, typeset and highlighted after the
    // messages are drawn.
    const longFinished = await conversationTimes(
      second,
      { title: '长对话', id: longId, rows: EXCHANGES * 2 },
      { title: '空对话', id: emptyId },
      ANSWERS_IN_VIEW_FINISHED,
    );

    const line = (name: string, values: number[], base: number[]) =>
      console.log(
        `${name.padEnd(44)} median ${median(values).toFixed(1).padStart(8)} ms   ` +
          `baseline ${median(base).toFixed(1).padStart(7)} ms   ratio ${(median(values) / median(base)).toFixed(2)}`,
      );
    console.log(`chat page, ${RUNS} runs each (Chromium headless)`);
    line(`sidebar drawn, ${CONVERSATIONS} conversations`, bigSidebar, smallSidebar);
    line(`messages drawn, ${EXCHANGES * 2} messages`, longOpen, emptyOpen);
    line(`answers in view typeset, ${EXCHANGES * 2} messages`, longFinished, emptyOpen);
  } finally {
    await browser.close();
    await service.stop();
    await vendor.close();
  }
});
