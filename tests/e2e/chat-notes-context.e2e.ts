import type { Page } from 'playwright-core';
import { beforeEach, describe, expect, it } from 'vitest';
import { openSignedIn, type ChatUser } from './support/chatSetup';
import type { FakeVendor } from './support/fakeVendor';
import { addConversation, addNote, openConversation } from './support/seed';
import type { RunningService } from './support/service';
import { vendorSession } from './support/userSession';

// A note attached in the composer: the real service reads it, renders it to Markdown and puts it
// ahead of the question in what the fake vendor receives.

const session = vendorSession(13900004100);
let service: RunningService, page: Page, user: ChatUser, vendor: FakeVendor;
beforeEach(() => {
  ({ service, page, user, vendor } = session);
});

const leaf = (text: string) => ({ text });

describe('a note as context', () => {
  it('reaches the vendor as Markdown before the question and is named under the bubble', async () => {
    await addNote(user, '季度目标', [
      { type: 'h1', children: [leaf('季度目标')] },
      { type: 'p', listStyleType: 'disc', indent: 1, children: [leaf('提高留存')] },
      {
        type: 'code_block',
        lang: 'python',
        children: [{ type: 'code_line', children: [leaf('print("目标")')] }],
      },
    ]);
    const chatId = await addConversation(user, '目标讨论');
    vendor.scripts.push({ contains: '要点是什么', content: '要点：提高留存。' });

    await openSignedIn(page, service, user);
    await openConversation(page, '目标讨论', chatId);
    await page.getByRole('button', { name: '附加笔记' }).click();
    await page.getByTestId('note-picker').getByRole('button', { name: '季度目标' }).click();
    await page.locator('.composer .note-chip', { hasText: '季度目标' }).waitFor();
    const box = page.getByPlaceholder('请输入您的消息，按 Enter 发送');
    await box.fill('要点是什么？');
    await box.press('Enter');
    await page.locator('.answer', { hasText: '要点：提高留存。' }).waitFor();
    expect(await page.locator('.composer .note-chip').count()).toBe(0);

    const asked = vendor.requests.filter((r) => JSON.stringify(r.messages).includes('要点是什么'));
    expect(asked).toHaveLength(1);
    const content = asked[0].messages.at(-1)!.content as Array<{ type: string; text: string }>;
    expect(content.map((p) => p.type)).toEqual(['text', 'text']);
    expect(content[0].text).toContain('笔记「季度目标」');
    expect(content[0].text).toContain('# 季度目标\n\n- 提高留存\n\n```python\nprint("目标")\n```');
    expect(content[1].text).toBe('要点是什么？');

    // Named under the question, also once the conversation is loaded again.
    const line = page.locator('.message-row[data-role="user"] .attached-notes');
    await expect.poll(() => line.textContent()).toBe('附带笔记：「季度目标」');
    await page.reload();
    await openConversation(page, '目标讨论', chatId);
    await expect.poll(() => line.textContent(), { timeout: 15_000 }).toBe('附带笔记：「季度目标」');
  }, 120_000);
});
