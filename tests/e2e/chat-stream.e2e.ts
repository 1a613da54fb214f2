import type { Page } from 'playwright-core';
import { beforeEach, describe, expect, it } from 'vitest';
import { MODEL_LABEL, openSignedIn, type ChatUser } from './support/chatSetup';
import type { RunningService } from './support/service';
import { vendorSession } from './support/userSession';

// Chat answers streamed from a slow fake vendor through the real service: they appear as they
// are written, a cancel keeps what arrived marked cut off, and the stored conversation shows the
// same answer when it is opened again.

const PIECE_MS = 250;
/** Plain text, so what the page shows while it grows reads the same as the stored HTML. */
const SLOW_ANSWER = '第一句话慢慢出现。第二句话接着写。第三句话还在路上。第四句话最后才到。';
const TABLE_ANSWER = '| 城市 | 景点 |\n|---|---|\n| 杭州 | 西湖 |\n\n完毕。';

const session = vendorSession(13900002100, {
  chunkChars: 3,
  chunkDelayMs: PIECE_MS,
  scripts: [
    { contains: '慢慢讲', content: SLOW_ANSWER },
    { contains: '列个表', content: TABLE_ANSWER, reasoning: '先想想有哪些城市' },
  ],
});
let service: RunningService, page: Page, user: ChatUser;
beforeEach(() => {
  ({ service, page, user } = session);
  // The interface's first load can be slow on a busy machine.
  page.setDefaultNavigationTimeout(120_000);
  page.setDefaultTimeout(60_000);
});

const composer = () => page.getByPlaceholder('请输入您的消息，按 Enter 发送');
const answers = () => page.locator('.message-row[data-role="assistant"]');
const normalised = (text: string) => text.replace(/\s+/g, '');

async function openConversation() {
  await openSignedIn(page, service, user);
  await page.getByTitle('新建对话').click();
  await page.locator('[data-list-type="private"][title="新对话"]').waitFor();
  await page.locator('.model-button').click();
  await page.getByRole('button', { name: MODEL_LABEL }).click();
  await expect.poll(() => page.locator('.model-button').innerText()).toContain(MODEL_LABEL);
}

describe('streamed chat answers', () => {
  it('shows the first characters before the vendor has finished, then the stored answer', async () => {
    await openConversation();
    await composer().fill('请列个表');
    const sentAt = Date.now();
    await composer().press('Enter');
    const growing = page.locator('.answer[data-streaming="true"]');
    await growing.waitFor();
    // Something of the answer is on screen while it still grows.
    await expect.poll(async () => normalised(await growing.innerText()).length).toBeGreaterThan(0);
    const shownEarly = normalised(await growing.innerText());
    const whole = TABLE_ANSWER.length / 3;
    expect(Date.now() - sentAt).toBeLessThan(whole * PIECE_MS);
    expect(shownEarly.length).toBeLessThan(normalised(TABLE_ANSWER).length);

    // The table settles once the service has rendered it whole; the reasoning came along.
    await page.locator('.answer:not([data-streaming]) table').waitFor({ timeout: 30_000 });
    expect(await answers().last().locator('td').allInnerTexts()).toEqual(['杭州', '西湖']);
    await page.getByText('已进行深度推理').waitFor();
    await page.getByRole('button', { name: '发送提示' }).waitFor();
    // The conversation got its proposed title from the finished answer.
    await page.locator('[data-list-type="private"][title="新对话"]').waitFor({ state: 'detached' });
  }, 120_000);

  it('a cancel keeps what arrived, marked cut off; the composer goes on; the stored answer is the same', async () => {
    await openConversation();
    const chatRequests: string[] = [];
    page.on('request', (request) => {
      if (request.url().endsWith('/api/vip/ai/chats')) chatRequests.push(request.url());
    });
    // "HANG": after its first piece the vendor writes nothing more, as a model that stops to
    // think; the cancel comes in that silence.
    await composer().fill('请慢慢讲 HANG');
    await composer().press('Enter');
    const growing = page.locator('.answer[data-streaming="true"]');
    await expect
      .poll(async () => normalised(await growing.innerText()).length, { timeout: 30_000 })
      .toBeGreaterThanOrEqual(3);
    await page.getByRole('button', { name: '取消发送' }).click();
    await page.getByRole('button', { name: '发送提示' }).waitFor();

    const cutOff = answers().last();
    await cutOff.getByText('（回答已中断）').waitFor();
    const shown = normalised(await cutOff.innerText());
    expect(SLOW_ANSWER.startsWith(shown.replace('（回答已中断）', ''))).toBe(true);
    expect(await page.locator('[role="status"]').count()).toBe(0);
    // The draft was answered in part: it is not handed back.
    expect(await composer().inputValue()).toBe('');

    // The composer works on at once, while the vendor is still silent: the next question is
    // answered in full and stored after the cut-off answer.
    const chatId = await page.getByTestId('message-area').getAttribute('data-chat-id');
    await composer().fill('再列个表');
    await composer().press('Enter');
    await page.locator('.answer:not([data-streaming]) table').waitFor({ timeout: 30_000 });
    expect(chatRequests).toHaveLength(2);

    // Opened again from the service: the same cut-off answer, then the full one.
    await page.getByTitle('新建对话').click();
    await expect.poll(() => answers().count()).toBe(0);
    await page.locator(`[data-list-type="private"][data-chat-id="${chatId}"]`).click();
    await expect.poll(() => answers().count()).toBe(2);
    expect(normalised(await answers().first().innerText())).toBe(shown);
    const stored = await user.api('/api/vip/lumo_chat/get_chat_messages_html_by_id', {
      chat_id: Number(chatId),
    });
    const records = stored.Result as Array<{ role: string; message_html: string }>;
    expect(records.map((r) => r.role)).toEqual(['user', 'assistant', 'user', 'assistant']);
    expect(records[1].message_html).toContain('（回答已中断）');
  }, 120_000);
});
