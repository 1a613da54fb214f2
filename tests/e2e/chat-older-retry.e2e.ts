import type { Page } from 'playwright-core';
import { beforeEach, describe, expect, it } from 'vitest';
import { openSignedIn, type ChatUser } from './support/chatSetup';
import { addConversation, ask, openConversation } from './support/seed';
import type { RunningService } from './support/service';
import { vendorSession } from './support/userSession';

// A long conversation whose older messages cannot be read at first: the space they leave says
// so at its bottom edge, and its button brings them in place, with the real service.

const session = vendorSession(13900000960);
let service: RunningService, page: Page, user: ChatUser;
beforeEach(() => {
  ({ service, page, user } = session);
});

const EXCHANGES = 60;
const MESSAGES_PATH = '/api/vip/lumo_chat/get_chat_messages_html_by_id';

const bubble = (n: number) =>
  page.locator('.user-bubble', { hasText: new RegExp(`^第 ${n} 个问题$`) });
const area = () => page.getByTestId('message-area');

describe('older messages that could not be read', () => {
  it('say so where the reader scrolls up to, and are read again from there', async () => {
    const chatId = await addConversation(user, '读不到的旧消息');
    for (let n = 1; n <= EXCHANGES; n++) await ask(user, chatId, `第 ${n} 个问题`);
    await user.api('/api/vip/lumo_chat/rename_chat', {
      chat_id: chatId,
      chat_title: '读不到的旧消息',
    });

    // The reads of the older messages fail with an HTTP 500 until the service is let through.
    let failing = true;
    const failedReads: unknown[] = [];
    await page.route(`**${MESSAGES_PATH}`, async (route) => {
      const body = route.request().postDataJSON() as { before_idx?: number };
      if (failing && body.before_idx !== undefined) {
        failedReads.push(body);
        await route.fulfill({ status: 500, body: 'restarting' });
        return;
      }
      await route.continue();
    });

    await openSignedIn(page, service, user);
    await openConversation(page, '读不到的旧消息', chatId);
    await page.waitForSelector(
      `[data-testid="message-area"][data-chat-id="${chatId}"][data-messages="${EXCHANGES * 2}"]`,
    );
    await bubble(EXCHANGES).waitFor();

    // The read on opening and its one quiet second try; then the row, and nothing more.
    const notice = page.getByTestId('older-messages-notice');
    await notice.getByText('较早的消息加载失败').waitFor();
    expect(failedReads).toHaveLength(2);
    expect(await page.locator('[data-unloaded="true"]').count()).toBeGreaterThan(0);

    // Scrolling up from the end, the row is the first thing above the newest page.
    await area().evaluate((element) => {
      element.scrollTop = 0;
    });
    await notice.scrollIntoViewIfNeeded();
    const firstShown = page.locator('[data-row-key]').first();
    const gapBelowNotice = async () => {
      const [noticeBox, firstBox] = await Promise.all([
        notice.boundingBox(),
        firstShown.boundingBox(),
      ]);
      return firstBox!.y - (noticeBox!.y + noticeBox!.height);
    };
    await expect.poll(gapBelowNotice).toBeGreaterThanOrEqual(-1);
    await expect.poll(gapBelowNotice).toBeLessThan(40);
    const looked = page.locator(
      `[data-row-key="${await firstShown.getAttribute('data-row-key')}"]`,
    );
    const topOf = () => looked.evaluate((row) => row.getBoundingClientRect().top);
    const before = await topOf();

    failing = false;
    await notice.getByRole('button', { name: '重新加载' }).click();
    await expect.poll(() => notice.count()).toBe(0);
    expect(await page.locator('[data-unloaded="true"]').count()).toBe(0);
    expect(failedReads).toHaveLength(2);
    // The reader's place is kept: the message below the row has not moved, also once the
    // messages put in above it have been typeset and measured.
    await page.waitForTimeout(1000);
    expect(Math.abs((await topOf()) - before)).toBeLessThan(2);

    // They are all there, up to the first question.
    await area().evaluate((element) => {
      element.scrollTop = 0;
    });
    await bubble(1).waitFor();
    await expect.poll(() => area().evaluate((element) => element.scrollTop)).toBe(0);
    expect(await bubble(1).count()).toBe(1);
  }, 180_000);
});
