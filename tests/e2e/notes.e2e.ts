import type { Page } from 'playwright-core';
import { beforeEach, describe, expect, it } from 'vitest';
import { openSignedIn, type ChatUser } from './support/chatSetup';
import { addNote } from './support/seed';
import type { RunningService } from './support/service';
import { userSession } from './support/userSession';

// The notes section against the real service: the document list, its menus, and the saves.

const session = userSession(13900000300);
let service: RunningService, page: Page, user: ChatUser;
beforeEach(() => {
  ({ service, page, user } = session);
});

const line = (list: 'favorites' | 'private', name: string) =>
  page.locator(`[data-list="${list}"][title="${name}"]`);

async function openNotes() {
  await openSignedIn(page, service, user);
  await page.getByRole('button', { name: '笔记', exact: true }).click();
  await page.getByTestId('notes-sidebar').waitFor();
}

async function openMenu(list: 'favorites' | 'private', name: string) {
  // The newest of equally named documents is listed first.
  const row = line(list, name).first();
  await row.hover();
  await row.getByTitle('菜单').click();
  return row.getByRole('menu');
}

async function storedViews(path: 'get_private_views' | 'get_favorites') {
  const reply = await user.api(`/api/vip/lumo_note/${path}`, { workspaceId: 1 });
  return (reply.Views as { view_id: number; name: string }[]).map((v) => v.name);
}

async function storedContent(view_id: number) {
  const reply = await user.api('/api/vip/lumo_note/open_view', { view_id });
  return (reply.Document as { view_content: unknown }).view_content;
}

const editable = () => page.locator('[data-slate-editor="true"]');

describe('notes section', () => {
  it('loads the editor only with the notes section', async () => {
    const editorChunks: string[] = [];
    page.on('request', (request) => {
      if (/\/DocumentEditor-[^/]*\.js$/.test(new URL(request.url()).pathname)) {
        editorChunks.push(request.url());
      }
    });
    await openSignedIn(page, service, user);
    await page.waitForLoadState('networkidle');
    expect(editorChunks).toEqual([]);
    await page.getByRole('button', { name: '笔记', exact: true }).click();
    await expect.poll(() => editorChunks.length).toBe(1);

    // The trash entry has no view of its own: it changes the address fragment and nothing else.
    await page.getByText('垃圾箱').click();
    expect(new URL(page.url()).hash).toBe('#trash');
    await page.getByTestId('notes-sidebar').waitFor();
    expect(await page.getByText('请从左侧选择一个文档或创建一个新文档。').count()).toBe(1);
  });

  it('creates, renames, favourites and deletes documents', async () => {
    await openNotes();
    await page.getByText('你 的笔记').waitFor();

    await page.getByTitle('新建文档').click();
    await line('private', '新页面').waitFor();
    await page.getByRole('tab', { name: /新页面/ }).waitFor();
    await page.getByTitle('新建文档').click();
    await expect.poll(() => line('private', '新页面').count()).toBe(2);
    expect(await storedViews('get_private_views')).toEqual(['新页面', '新页面']);

    await (await openMenu('private', '新页面')).getByText('重命名').click();
    const field = page.getByPlaceholder('请输入新的名称');
    await field.fill('周报');
    await page.getByRole('button', { name: '确认' }).click();
    await line('private', '周报').waitFor();
    await expect.poll(() => storedViews('get_private_views')).toContain('周报');

    await (await openMenu('private', '周报')).getByText('收藏').click();
    await line('favorites', '周报').waitFor();
    expect(await storedViews('get_favorites')).toEqual(['周报']);
    await expect
      .poll(async () => (await openMenu('private', '周报')).innerText())
      .toContain('取消收藏');
    await page.mouse.click(5, 300);
    await expect.poll(() => page.getByRole('menu').count()).toBe(0);

    // The renamed document is open in a tab that keeps the title it was opened with; deleting
    // the document closes that tab.
    await line('private', '周报').click();
    await expect.poll(() => page.getByRole('tab', { name: /新页面/ }).count()).toBe(2);
    expect(await page.getByRole('tab', { name: /周报/ }).count()).toBe(0);
    await (await openMenu('favorites', '周报')).getByText('删除').click();
    await page
      .getByRole('dialog', { name: '确认删除' })
      .getByRole('button', { name: '确认' })
      .click();
    await expect.poll(() => line('private', '周报').count()).toBe(0);
    expect(await line('favorites', '周报').count()).toBe(0);
    await expect.poll(() => page.getByRole('tab').count()).toBe(1);
    expect(await storedViews('get_private_views')).toEqual(['新页面']);
    expect(await storedViews('get_favorites')).toEqual([]);
  });

  it('saves what is typed a second later; a reload shows it again', async () => {
    const view_id = await addNote(user, '笔记一');
    await openNotes();
    await line('private', '笔记一').click();
    await editable().waitFor();
    await editable().click();
    await page.keyboard.type('第一行文字');
    await expect
      .poll(async () => JSON.stringify(await storedContent(view_id)), { timeout: 5000 })
      .toContain('第一行文字');
    const stored = await storedContent(view_id);
    expect(stored).toEqual([
      expect.objectContaining({ type: 'p', children: [{ text: '第一行文字' }] }),
    ]);

    await page.reload();
    await page.getByRole('button', { name: '笔记', exact: true }).click();
    await line('private', '笔记一').click();
    await expect.poll(() => editable().innerText()).toContain('第一行文字');
  });

  it('an edit still waiting for its timer is sent when the page goes away', async () => {
    const view_id = await addNote(user, '快关');
    await openNotes();
    await line('private', '快关').click();
    await editable().click();
    await page.keyboard.type('马上离开');
    // Well inside the one-second delay.
    await page.goto('about:blank');
    await expect
      .poll(async () => JSON.stringify(await storedContent(view_id)), { timeout: 5000 })
      .toContain('马上离开');
  });

  it('a document that fails to open gets no tab and no editor', async () => {
    await openNotes();
    await page.getByTitle('新建文档').click();
    await editable().waitFor();
    const [id] = (await user.api('/api/vip/lumo_note/get_private_views', { workspaceId: 1 }))
      .Views as { view_id: number }[];
    // Closed, then deleted behind the page's back: opening it again cannot load it.
    await page.getByRole('tab').hover();
    await page.getByRole('button', { name: /^关闭 / }).click();
    await expect.poll(() => page.getByRole('tab').count()).toBe(0);
    await user.api('/api/vip/lumo_note/delete_view', { view_id: id.view_id });
    await line('private', '新页面').click();
    await page.waitForTimeout(500);
    expect(await page.getByRole('tab').count()).toBe(0);
    expect(await editable().count()).toBe(0);
  });
});
