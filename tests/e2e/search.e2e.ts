import type { Page } from 'playwright-core';
import { beforeEach, describe, expect, it } from 'vitest';
import { openSignedIn, type ChatUser } from './support/chatSetup';
import { addConversation, addNote, ask, paragraphs } from './support/seed';
import type { RunningService } from './support/service';
import { vendorSession } from './support/userSession';

// One search over conversations and documents, against the real service and its document text
// index, in the built interface in Chromium.

const session = vendorSession(13900003300);
let service: RunningService, page: Page, user: ChatUser;
beforeEach(() => {
  ({ service, page, user } = session);
});

async function conversation(title: string, question: string) {
  await ask(user, await addConversation(user, title), question);
}

describe('one search over conversations and documents', () => {
  it('finds a conversation and a document, and the document hit opens it in the notes', async () => {
    await conversation('杭州行程', '西湖游船要提前预约吗');
    await conversation('菜谱', '红烧肉应该怎么做才好吃');
    await addNote(user, '杭州笔记', paragraphs(['第一天：西湖游船，断桥', '第二天：灵隐寺']));
    await addNote(user, '购物清单', paragraphs(['牛奶 鸡蛋 面包']));

    await openSignedIn(page, service, user);
    const rows = page.locator('[data-list-type="private"]');
    await expect.poll(() => rows.count()).toBe(2);

    await page.getByRole('button', { name: '搜索模式' }).click();
    const input = page.getByPlaceholder('请输入您的消息，按 Enter 发送');
    await input.fill('西湖游船');
    await input.press('Enter');
    await expect.poll(() => rows.count()).toBe(1);
    expect(await rows.first().getAttribute('title')).toBe('杭州行程');
    const hits = page.getByTestId('document-hits').getByRole('button');
    await expect.poll(() => hits.allInnerTexts()).toEqual([expect.stringContaining('杭州笔记')]);

    await hits.first().click();
    const editor = page.locator('[data-slate-editor="true"]');
    await expect.poll(() => editor.innerText(), { timeout: 20_000 }).toContain('第二天：灵隐寺');
    expect(await page.getByTestId('chat-sidebar').isVisible()).toBe(false);
  }, 120_000);
});
