import type { Page } from 'playwright-core';
import { beforeEach, describe, expect, it } from 'vitest';
import { openSignedIn, type ChatUser } from './support/chatSetup';
import { addNote } from './support/seed';
import type { RunningService } from './support/service';
import { userSession } from './support/userSession';

// Comments on text in a real browser: written in the pop-up, stored as marks, answered and
// deleted; the comment's words stay in the page only.

const session = userSession(13900000800);
let service: RunningService, page: Page, user: ChatUser;
beforeEach(() => {
  ({ service, page, user } = session);
});

type Leaf = Record<string, unknown> & { text: string };
async function storedLeaves(view_id: number): Promise<Leaf[]> {
  const reply = await user.api('/api/vip/lumo_note/open_view', { view_id });
  const blocks = (reply.Document as { view_content: { children: Leaf[] }[] }).view_content;
  return blocks.flatMap((b) => b.children);
}

const commentKeys = (leaf: Leaf) => Object.keys(leaf).filter((k) => k.startsWith('comment'));

describe('comments on text', () => {
  it('are written, stored as marks, answered and deleted', { timeout: 240_000 }, async () => {
    const view_id = await addNote(user, '评论', [
      { type: 'p', children: [{ text: 'alpha beta gamma' }] },
    ]);
    await openSignedIn(page, service, user);
    await page.getByRole('button', { name: '笔记', exact: true }).click();
    await page.locator('[data-list="private"][title="评论"]').click();
    const text = page.locator('[data-slate-editor="true"]');
    // The editor's chunk is large; a busy machine takes a while to load it.
    await text.getByText('alpha beta gamma').waitFor({ timeout: 90_000 });

    // Select "beta" and start a comment with the keys.
    await text.evaluate((root) => {
      (root as HTMLElement).focus();
      const node = root.querySelector('[data-slate-string]')!.firstChild!;
      const range = document.createRange();
      range.setStart(node, 6);
      range.setEnd(node, 10);
      const selection = window.getSelection()!;
      selection.removeAllRanges();
      selection.addRange(range);
    });
    // The editor takes the page's selection on its own time; its toolbar shows once it has.
    await page.locator('.nb-selection-toolbar').waitFor({ timeout: 30_000 });
    await page.keyboard.press('Control+Shift+M');
    const popup = page.getByTestId('comment-popup');
    await popup.getByPlaceholder('Add a comment...').fill('Is beta right?');

    // While it is being written, the draft never reaches the service.
    await page.waitForTimeout(1500);
    expect((await storedLeaves(view_id)).flatMap(commentKeys)).toEqual([]);

    await popup.getByRole('button', { name: 'Comment' }).click();
    await expect
      .poll(async () => (await storedLeaves(view_id)).map(commentKeys), { timeout: 5000 })
      .toEqual([[], ['comment', expect.stringMatching(/^comment_[0-9a-z]{10}$/)], []]);
    const leaves = await storedLeaves(view_id);
    expect(leaves.map((l) => l.text)).toEqual(['alpha ', 'beta', ' gamma']);

    // Clicking the commented text shows the comment; a reply joins it.
    await text.getByText('gamma').click();
    await expect.poll(() => popup.count()).toBe(0);
    await page.locator('[data-comment-ids]').filter({ hasText: 'beta' }).click();
    await expect.poll(() => popup.getByTestId('comment-item').count()).toBe(1);
    expect(await popup.innerText()).toContain('Is beta right?');
    expect(await popup.innerText()).toContain('less than a minute ago');
    await popup.getByPlaceholder('Reply...').fill('Yes');
    await popup.getByRole('button', { name: 'Comment' }).click();
    await expect.poll(() => popup.getByTestId('comment-item').count()).toBe(2);

    // Deleting the first comment deletes the thread and its marks.
    await popup.getByTestId('comment-item').first().getByTitle('More').click();
    await popup.getByRole('menuitem', { name: 'Delete comment' }).click();
    await expect
      .poll(async () => (await storedLeaves(view_id)).flatMap(commentKeys), { timeout: 5000 })
      .toEqual([]);
  });
});
