import type { Page } from 'playwright-core';
import { beforeEach, describe, expect, it } from 'vitest';
import { addFakeModel, MODEL_LABEL, openSignedIn, type ChatUser } from './support/chatSetup';
import { PROPOSED_TITLE, type FakeVendor } from './support/fakeVendor';
import type { RunningService } from './support/service';
import { vendorSession } from './support/userSession';

// A user's first minutes on the chat page: a message sent before any conversation exists, and
// what the page says before any model exists.

// Each test adds the model itself: the last one is about a user without any.
const session = vendorSession(13900000700, { model: false });
let service: RunningService, vendor: FakeVendor, page: Page, user: ChatUser;
beforeEach(() => {
  ({ service, vendor, page, user } = session);
});

const composer = () => page.getByPlaceholder('请输入您的消息，按 Enter 发送');
const NO_MODEL_NOTICE = '还没有可用的对话模型，请先添加提供商和模型。';

describe('the first message', () => {
  it('sent from the empty page lands in a new conversation with the model on the button', async () => {
    await addFakeModel(user, vendor);
    await openSignedIn(page, service, user);
    expect(await page.getByTestId('message-area').getAttribute('data-chat-id')).toBeNull();
    // The user has no model named like the default: the button offers the one they have.
    await expect.poll(() => page.locator('.model-button').innerText()).toBe(MODEL_LABEL);

    await composer().fill('第一个问题');
    await composer().press('Enter');
    await expect.poll(() => composer().inputValue()).toBe('');
    await page.locator('.answer .code-block').first().waitFor();
    await page.locator(`[data-list-type="private"][title="${PROPOSED_TITLE}"]`).waitFor();

    const history = (await user.api('/api/vip/lumo_chat/get_chat_history')).Chats as Array<{
      chat_id: number;
      model_name: string;
    }>;
    expect(history).toHaveLength(1);
    expect(history[0].model_name).toBe(MODEL_LABEL);
    const chatId = history[0].chat_id;
    expect(await page.getByTestId('message-area').getAttribute('data-chat-id')).toBe(
      String(chatId),
    );
    const stored = (
      await user.api('/api/vip/lumo_chat/get_chat_messages_html_by_id', { chat_id: chatId })
    ).Result as Array<{ role: string; message_html: string }>;
    expect(stored.map((m) => m.role)).toEqual(['user', 'assistant']);
    expect(stored[0].message_html).toContain('第一个问题');
    expect(vendor.requests.some((r) => r.model === 'fake-1')).toBe(true);

    // Regenerate: the same question once more in the same conversation.
    const before = vendor.requests.length;
    await page.getByRole('button', { name: '重新生成' }).click();
    await expect.poll(() => page.locator('.answer').count()).toBe(2);
    const again = vendor.requests.slice(before).filter((r) => r.model === 'fake-1');
    expect(JSON.stringify(again[0].messages.at(-1))).toContain('第一个问题');
  });

  it('that the vendor fails stays in the composer to be sent again', async () => {
    await addFakeModel(user, vendor);
    await openSignedIn(page, service, user);
    await expect.poll(() => page.locator('.model-button').innerText()).toBe(MODEL_LABEL);
    await composer().fill('请 FAIL 一次');
    await composer().press('Enter');
    await page.getByRole('button', { name: '发送提示' }).waitFor();
    await expect.poll(() => composer().inputValue()).toBe('请 FAIL 一次');
    // The conversation was made and stays open for the next try.
    await page.locator('[data-list-type="private"][title="新对话"]').waitFor();
  });
});

describe('no model yet', () => {
  it('the page and the picker say so and lead to the provider page; a send keeps the text', async () => {
    await openSignedIn(page, service, user);
    await page.getByText(NO_MODEL_NOTICE).waitFor();

    await composer().fill('有人吗');
    await composer().press('Enter');
    await page.getByText('没有可用的对话模型，消息未发送', { exact: false }).waitFor();
    expect(await composer().inputValue()).toBe('有人吗');
    expect((await user.api('/api/vip/lumo_chat/get_chat_history')).Chats).toEqual([]);

    await page.locator('.model-button').click();
    const picker = page.getByRole('dialog');
    await picker.getByText(NO_MODEL_NOTICE).waitFor();
    await picker.getByRole('button', { name: '前往提供商配置' }).click();
    await page.getByRole('heading', { name: '提供商配置' }).waitFor();
    await page.getByText('添加和管理您的模型提供商配置').waitFor();
  });
});
