import type { Page } from 'playwright-core';
import { beforeEach, describe, expect, it } from 'vitest';
import { MODEL_LABEL, openSignedIn, type ChatUser } from './support/chatSetup';
import type { RunningService } from './support/service';
import { vendorSession } from './support/userSession';

// One search over conversations and documents, against the real service and its document text
// index, in the built interface in Chromium.

const session = vendorSession(13900003300);
let service: RunningService, page: Page, user: ChatUser;
beforeEach(() => {
  ({ service, page, user } = session);
});

async function conversation(user: ChatUser, title: string, question: string) {
  const added = await user.api('/api/vip/lumo_chat/add_chat', {
    chat_title: title,
    chat_content: [],
    is_open: 0,
    is_favorite: 0,
  });
  await user.api('/api/vip/lumo_chat/update_chat_model', {
    chat_id: added.chat_id,
    model_name: MODEL_LABEL,
    model_type: 'openai',
  });
  const reply = await user.api('/api/vip/ai/chats', {
    model: MODEL_LABEL,
    messages: [{ role: 'user', content: [{ type: 'text', text: question }] }],
    stream: false,
    chat_id: added.chat_id,
  });
  expect(reply.Status, JSON.stringify(reply)).toBe(200);
}

async function documentWith(user: ChatUser, name: string, paragraphs: string[]) {
  const created = await user.api('/api/vip/lumo_note/create_view', {
    name,
    layout: 'default',
    parent_view_id: 1,
  });
  const saved = await user.api('/api/vip/lumo_note/update_document_content', {
    view_id: created.view_id,
    view_content: paragraphs.map((text, i) => ({
      type: 'p',
      id: `p${i}`,
      children: [{ text }],
    })),
  });
  expect(saved.Status, JSON.stringify(saved)).toBe(200);
}

describe('one search over conversations and documents', () => {
  it('finds a conversation and a document, and the document hit opens it in the notes', async () => {
    await conversation(user, '杭州行程', '西湖游船要提前预约吗');
    await conversation(user, '菜谱', '红烧肉应该怎么做才好吃');
    await documentWith(user, '杭州笔记', ['第一天：西湖游船，断桥', '第二天：灵隐寺']);
    await documentWith(user, '购物清单', ['牛奶 鸡蛋 面包']);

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
