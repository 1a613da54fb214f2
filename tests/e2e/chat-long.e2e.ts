import type { Locator, Page } from 'playwright-core';
import { beforeEach, describe, expect, it } from 'vitest';
import { openSignedIn, type ChatUser } from './support/chatSetup';
import { addConversation, ask, openConversation } from './support/seed';
import type { RunningService } from './support/service';
import { vendorSession } from './support/userSession';

// A conversation of 1,000 messages: only the messages near the view are drawn, and opening it,
// scrolling through it, the composer's search and the window's find still show what they
// should.

const session = vendorSession(13900000900);
let service: RunningService, page: Page, user: ChatUser;
beforeEach(() => {
  ({ service, page, user } = session);
});

const EXCHANGES = 500;
/** Asked once, early in the conversation; nothing else in it holds this word. */
const RARE_WORD = '独角兽';
const RARE_AT = 3;

const question = (n: number) => (n === RARE_AT ? `第 ${n} 个问题：${RARE_WORD}` : `第 ${n} 个问题`);

async function longConversation(title: string): Promise<number> {
  const chat_id = await addConversation(user, title);
  for (let n = 1; n <= EXCHANGES; n++) await ask(user, chat_id, question(n));
  // The service may have proposed a title; keep ours so the row is found by it.
  await user.api('/api/vip/lumo_chat/rename_chat', { chat_id, chat_title: title });
  return chat_id;
}

const area = () => page.getByTestId('message-area');

/** Whether `locator`'s element overlaps the visible part of the message area. */
function inView(locator: Locator): Promise<boolean> {
  return locator.evaluate((element) => {
    const box = element.closest('[data-testid="message-area"]')!.getBoundingClientRect();
    const rect = element.getBoundingClientRect();
    return rect.height > 0 && rect.top < box.bottom && rect.bottom > box.top;
  });
}

async function openLong(title: string, chatId: number) {
  await openConversation(page, title, chatId);
  await page.waitForSelector(
    `[data-testid="message-area"][data-chat-id="${chatId}"][data-messages="${EXCHANGES * 2}"]`,
  );
}

const bubble = (n: number) =>
  page.locator('.user-bubble', { hasText: new RegExp(`^第 ${n} 个问题`) });

describe('a long conversation', () => {
  it('opens at its end, draws only what is near, and scrolls back to its first message', async () => {
    const chatId = await longConversation('长对话');
    await openSignedIn(page, service, user);
    await openLong('长对话', chatId);

    await expect.poll(() => inView(bubble(EXCHANGES))).toBe(true);
    const drawn = await page.locator('.message-row').count();
    expect(drawn).toBeGreaterThan(2);
    expect(drawn).toBeLessThan(200);
    // The area is as tall as the whole conversation, so the scroll bar tells where one is.
    const height = await area().evaluate((element) => element.scrollHeight);
    expect(height).toBeGreaterThan(EXCHANGES * 2 * 40);

    // Scrolled up a stretch at a time, as a reader would: at every stop some message is in
    // view (never an empty stretch), until the first message shows.
    const emptyStops: number[] = [];
    for (let step = 0; step < 400; step++) {
      const stop = await area().evaluate(async (element) => {
        element.scrollTop -= element.clientHeight * 1.5;
        await new Promise((resolve) => requestAnimationFrame(resolve));
        await new Promise((resolve) => requestAnimationFrame(resolve));
        const box = element.getBoundingClientRect();
        const shown = [...element.querySelectorAll('[data-row-key]')].some((row) => {
          const rect = row.getBoundingClientRect();
          return rect.top < box.bottom && rect.bottom > box.top;
        });
        return { top: element.scrollTop, shown };
      });
      if (!stop.shown) emptyStops.push(stop.top);
      if (stop.top === 0) break;
    }
    expect(emptyStops).toEqual([]);
    await expect.poll(() => area().evaluate((element) => element.scrollTop)).toBe(0);
    await expect.poll(() => inView(bubble(1))).toBe(true);
    // Drawn: a run of neighbours from the first message on, and the last message.
    const keys = await page
      .locator('[data-row-key]')
      .evaluateAll((rows) => rows.map((row) => (row as HTMLElement).dataset.rowKey ?? ''));
    const indexes = keys.map((key) => Number(key.slice(key.lastIndexOf('-') + 1)));
    expect(indexes[indexes.length - 1]).toBe(EXCHANGES * 2 - 1);
    const run = indexes.slice(0, -1);
    expect(run).toEqual(run.map((_, i) => i));

    // The window's find brings a match that is not drawn into view and marks it.
    await page.getByTestId('message-area').evaluate((element) => {
      element.scrollTop = element.scrollHeight;
    });
    await expect.poll(() => bubble(RARE_AT).count()).toBe(0);
    await page.keyboard.press('Control+f');
    await page.getByPlaceholder('全局搜索...').fill(RARE_WORD);
    await expect.poll(() => bubble(RARE_AT).count()).toBe(1);
    await expect.poll(() => inView(bubble(RARE_AT))).toBe(true);
    expect(await bubble(RARE_AT).locator('span', { hasText: RARE_WORD }).count()).toBe(1);
  }, 240_000);

  it("opens at the composer search's hit, far up in the conversation", async () => {
    const chatId = await longConversation('长对话');
    await openSignedIn(page, service, user);
    await page.locator(`[data-list-type="private"][title="长对话"]`).waitFor();

    await page.getByRole('button', { name: '搜索模式' }).click();
    const input = page.getByPlaceholder('请输入您的消息，按 Enter 发送');
    await input.fill(RARE_WORD);
    await input.press('Enter');
    await openLong('长对话', chatId);
    const hit = page.locator('[data-search-hit="true"]').first();
    await expect.poll(() => hit.count()).toBe(1);
    expect(await hit.innerText()).toContain(RARE_WORD);
    await expect.poll(() => inView(hit)).toBe(true);
  }, 240_000);
});
