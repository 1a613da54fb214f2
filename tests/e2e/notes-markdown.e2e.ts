import type { Page } from 'playwright-core';
import { beforeEach, describe, expect, it } from 'vitest';
import { openSignedIn, type ChatUser } from './support/chatSetup';
import type { FakeVendor } from './support/fakeVendor';
import { addConversation, ask, openConversation } from './support/seed';
import type { RunningService } from './support/service';
import { vendorSession } from './support/userSession';

// Answers into notes and Markdown files into documents, against the real service, its Markdown
// renderer and the built interface in Chromium.

const session = vendorSession(13900001700);
let service: RunningService, page: Page, user: ChatUser, vendor: FakeVendor;
beforeEach(() => {
  ({ service, page, user, vendor } = session);
});

interface Node {
  type?: string;
  text?: string;
  lang?: string;
  listStyleType?: string;
  children?: Node[];
}

const textOf = (node: Node): string => node.text ?? (node.children ?? []).map(textOf).join('');

async function storedDocument(name: string): Promise<Node[] | undefined> {
  const list = await user.api('/api/vip/lumo_note/get_private_views', { workspaceId: 1 });
  const entry = (list.Views as { view_id: number; name: string }[]).find((v) => v.name === name);
  if (!entry) return undefined;
  const opened = await user.api('/api/vip/lumo_note/open_view', { view_id: entry.view_id });
  const content = (opened.Document as { view_content: unknown }).view_content;
  return Array.isArray(content) ? (content as Node[]) : undefined;
}

const editable = () => page.locator('[data-slate-editor="true"]');

describe('Markdown in notes', () => {
  it('saves an answer to a new note that shows and stores its heading, list and code', async () => {
    const question = '写一个计划';
    vendor.answers.set(question, {
      content: [
        '## 计划',
        '',
        '- 第一步',
        '- 第二步',
        '',
        '```python',
        'print("hi")',
        '```',
        '',
        '<script>window.__pwned = 1</script>',
      ].join('\n'),
    });
    const chatId = await addConversation(user, '计划对话');
    await ask(user, chatId, question);

    await openSignedIn(page, service, user);
    await openConversation(page, '计划对话', chatId);
    await page.locator('.answer').first().waitFor();
    await page.getByRole('button', { name: '保存到笔记' }).click();
    await page.getByTestId('note-picker').getByText('新建笔记「计划对话」').click();

    // Stored on the service: the source line, then the answer's blocks.
    await expect.poll(() => storedDocument('计划对话'), { timeout: 15_000 }).toBeDefined();
    const stored = (await storedDocument('计划对话'))!;
    expect(textOf(stored[0])).toMatch(/^来自对话「计划对话」 · \d{4}-\d{2}-\d{2} \d{2}:\d{2}$/);
    expect(
      stored.slice(1, 6).map((b) => [b.type, b.listStyleType ?? b.lang ?? '', textOf(b)]),
    ).toEqual([
      ['h2', '', '计划'],
      ['p', 'disc', '第一步'],
      ['p', 'disc', '第二步'],
      ['code_block', 'python', 'print("hi")'],
      ['p', '', '<script>window.__pwned = 1</script>'],
    ]);

    // Shown by the editor in the notes section.
    await page.getByRole('button', { name: '笔记', exact: true }).click();
    await page.locator('[data-list="private"][title="计划对话"]').click();
    await editable().locator('h2', { hasText: '计划' }).waitFor();
    await editable().getByText('第二步').waitFor();
    await editable().getByText('print("hi")').waitFor();
    await editable().getByText('<script>window.__pwned = 1</script>').waitFor();
    expect(await page.evaluate(() => (window as { __pwned?: number }).__pwned)).toBeUndefined();
  }, 120_000);

  it('imports a Markdown file as a new document', async () => {
    await openSignedIn(page, service, user);
    await page.getByRole('button', { name: '笔记', exact: true }).click();
    await page.getByTestId('notes-sidebar').waitFor();
    const markdown = '# 读书笔记\n\n| 书 | 评分 |\n|---|---|\n| 三体 | 5 |\n\n1. 开始\n2. 结束\n';
    await page.getByTestId('markdown-import-input').setInputFiles({
      name: '读书.md',
      mimeType: 'text/markdown',
      buffer: Buffer.from(markdown),
    });

    await page.locator('[data-list="private"][title="读书"]').waitFor();
    await editable().locator('h1', { hasText: '读书笔记' }).waitFor();
    await editable().locator('table').getByText('三体').waitFor();
    const stored = (await storedDocument('读书'))!;
    expect(stored.map((b) => b.type)).toEqual(['h1', 'table', 'p', 'p']);
    expect(stored.slice(2, 4).map((b) => [b.listStyleType, textOf(b)])).toEqual([
      ['decimal', '开始'],
      ['decimal', '结束'],
    ]);
  }, 120_000);
});
