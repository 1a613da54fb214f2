import type { Page } from 'playwright-core';
import { beforeEach, describe, expect, it } from 'vitest';
import { MODEL_LABEL, openSignedIn, type ChatUser } from './support/chatSetup';
import { PROPOSED_TITLE } from './support/fakeVendor';
import { addConversation, ask } from './support/seed';
import type { RunningService } from './support/service';
import { typesetterReady } from './support/typesetter';
import { vendorSession } from './support/userSession';

// The chat section against the real service and a fake OpenAI-compatible vendor.

const session = vendorSession(13900000100);
let service: RunningService, page: Page, user: ChatUser;
beforeEach(async () => {
  ({ service, page, user } = session);
  await session.browser.context.grantPermissions(['clipboard-read', 'clipboard-write'], {
    origin: service.base,
  });
});

const historyRow = (title: string) => page.locator(`[data-list-type="private"][title="${title}"]`);

async function createConversationWithModel() {
  await page.getByTitle('新建对话').click();
  await historyRow('新对话').waitFor();
  await page.locator('.model-button').click();
  await page.getByRole('heading', { name: '选择模型' }).waitFor();
  await page.getByRole('button', { name: MODEL_LABEL }).click();
  await page.getByRole('heading', { name: '选择模型' }).waitFor({ state: 'detached' });
  await expect.poll(() => page.locator('.model-button').innerText()).toContain(MODEL_LABEL);
}

async function openRowMenu(title: string, listType = 'private') {
  const row = page.locator(`[data-list-type="${listType}"][title="${title}"]`);
  await row.hover();
  await row.getByTitle('菜单').click();
  return row.getByRole('menu');
}

describe('chat section', () => {
  it('sends, renders code and math, copies, collapses, renames, favourites and deletes', async () => {
    const foreign: string[] = [];
    page.on('request', (request) => {
      if (!request.url().startsWith(service.base) && !request.url().startsWith('data:')) {
        foreign.push(request.url());
      }
    });
    const chatBodies: string[] = [];
    page.on('request', (request) => {
      if (request.url().endsWith('/api/vip/ai/chats')) chatBodies.push(request.postData() ?? '');
    });
    await openSignedIn(page, service, user);
    await typesetterReady(page);
    await createConversationWithModel();

    const input = page.getByPlaceholder('请输入您的消息，按 Enter 发送');
    await input.fill('写一个加法函数 <b>&');
    await input.press('Enter');
    await expect.poll(() => input.inputValue()).toBe('');
    // The user's bubble shows the text as typed.
    await expect
      .poll(() => page.locator('.user-bubble').first().innerText())
      .toBe('写一个加法函数 <b>&');

    const answer = page.locator('.answer').first();
    const code = answer.locator('.code-block pre code');
    await code.waitFor();
    await expect.poll(() => code.getAttribute('data-highlit')).toBe('true');
    expect(await code.locator('.hljs-keyword').first().innerText()).toBe('def');
    // TeX typeset by the local copy of the typesetter, its fonts served locally too.
    // The answer streams in: its inline math may be typeset before its display formula is.
    await expect
      .poll(() => answer.locator('mjx-container[display="true"]').count(), { timeout: 20_000 })
      .toBe(1);
    const font = await page.evaluate(async () => {
      const r = await fetch('/mathjax/output/chtml/fonts/woff-v2/MathJax_Main-Regular.woff');
      return r.status;
    });
    expect(font).toBe(200);
    expect(foreign).toEqual([]);
    const sent = chatBodies.find((body) => body.includes('写一个加法函数'));
    expect(sent).toContain('写一个加法函数 &lt;b&gt;&amp;');
    expect(JSON.parse(sent!)).toMatchObject({ model: MODEL_LABEL, stream: true });

    // The service proposed a title; the sidebar follows.
    await historyRow(PROPOSED_TITLE).waitFor();

    // Copy.
    const copy = answer.locator('.copy-btn');
    await copy.click();
    await expect.poll(() => copy.locator('span').first().innerText()).toBe('已复制');
    expect(await page.evaluate(() => navigator.clipboard.readText())).toBe(
      'def add(a, b):\n    return a + b',
    );

    // Collapse, stored on the service; then expand again.
    const bar = answer.locator('.collapse-bar');
    await bar.click();
    await answer.getByText('消息已折叠。').waitFor();
    const chatId = Number(await page.getByTestId('message-area').getAttribute('data-chat-id'));
    await expect
      .poll(async () => {
        const loaded = await user.api('/api/vip/lumo_chat/get_chat_messages_html_by_id', {
          chat_id: chatId,
        });
        const records = loaded.Result as Array<{ role: string; is_collapse: unknown }>;
        return Boolean(records.find((r) => r.role === 'assistant')?.is_collapse);
      })
      .toBe(true);
    await bar.click();
    await code.waitFor();

    // Rename.
    await (await openRowMenu(PROPOSED_TITLE)).getByRole('menuitem', { name: '重命名' }).click();
    const renameBox = page.getByPlaceholder('请输入新的名称');
    await renameBox.fill('我的加法');
    await page.getByRole('dialog').getByRole('button', { name: '确认' }).click();
    await historyRow('我的加法').waitFor();
    await page.getByText('重命名成功').last().waitFor();

    // Favourite: listed under the favourites once they are expanded.
    await (await openRowMenu('我的加法')).getByRole('menuitem', { name: '收藏' }).click();
    await page.getByTitle('展开收藏夹').click();
    await page.locator('[data-list-type="favorites"][title="我的加法"]').waitFor();

    // Delete from the history's menu, after the confirmation.
    await (await openRowMenu('我的加法')).getByRole('menuitem', { name: '删除' }).click();
    await page.getByRole('heading', { name: '确认删除' }).waitFor();
    await page.getByRole('dialog').getByRole('button', { name: '确认' }).click();
    await historyRow('我的加法').waitFor({ state: 'detached' });
    await page.locator('[data-list-type="favorites"]').first().waitFor({ state: 'detached' });
    expect(await page.locator('.message-row').count()).toBe(0);
    const history = await user.api('/api/vip/lumo_chat/get_chat_history');
    expect(history.Chats).toEqual([]);
  }, 240_000);

  it('cancelling a send returns the send button at once and adds no answer', async () => {
    await openSignedIn(page, service, user);
    await createConversationWithModel();
    const input = page.getByPlaceholder('请输入您的消息，按 Enter 发送');
    await input.fill('SLOW 请慢慢回答');
    await input.press('Enter');
    const cancel = page.getByRole('button', { name: '取消发送' });
    await cancel.click();
    await page.getByRole('button', { name: '发送提示' }).waitFor();
    await page.waitForTimeout(1500);
    expect(await page.locator('.user-bubble').count()).toBe(1);
    expect(await page.locator('.answer').count()).toBe(0);
    expect(await page.locator('[role="status"]').count()).toBe(0);
  }, 120_000);

  it('a vendor failure is shown as an error toast and no answer is added', async () => {
    await openSignedIn(page, service, user);
    await createConversationWithModel();
    const input = page.getByPlaceholder('请输入您的消息，按 Enter 发送');
    await input.fill('FAIL please');
    await input.press('Enter');
    await page.locator('[role="status"]').first().waitFor();
    expect(await page.locator('[role="status"]').first().innerText()).toMatch(
      /模型服务商|失败|错误/,
    );
    expect(await page.locator('.answer').count()).toBe(0);
    expect(await page.locator('.user-bubble').count()).toBe(1);
  }, 120_000);

  it('search mode lists only the conversations that match, and all again when it is left', async () => {
    for (const [title, question] of [
      ['量子', '量子纠缠是什么原理'],
      ['菜谱', '红烧肉应该怎么做才好吃'],
    ]) {
      await ask(user, await addConversation(user, title), question);
    }
    await openSignedIn(page, service, user);
    const rows = page.locator('[data-list-type="private"]');
    await expect.poll(() => rows.count()).toBe(2);

    await page.getByRole('button', { name: '搜索模式' }).click();
    const input = page.getByPlaceholder('请输入您的消息，按 Enter 发送');
    await input.fill('红烧肉');
    await input.press('Enter');
    await expect.poll(() => rows.count()).toBe(1);
    expect(await rows.first().getAttribute('title')).toBe('菜谱');
    expect(await page.locator('.user-bubble').last().innerText()).toBe('搜索：红烧肉');

    await page.getByRole('button', { name: '搜索模式' }).click();
    await expect.poll(() => rows.count()).toBe(2);
  }, 120_000);
});
