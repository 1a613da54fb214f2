import type { Page } from 'playwright-core';
import { beforeEach, describe, expect, it } from 'vitest';
import { openSignedIn, type ChatUser } from './support/chatSetup';
import { addNote } from './support/seed';
import type { RunningService } from './support/service';
import { userSession } from './support/userSession';

// A document written with the block editor in Chromium, saved to the real service, read back
// through the service's own API and shown again after a reload.

// A 1×1 PNG, dropped as a file.
const PNG_BASE64 =
  'iVBORw0KGgoAAAANSUhEUgAAAAEAAAABCAYAAAAfFcSJAAAADUlEQVR42mNk+M9QDwADhgGAWjR9awAAAABJRU5ErkJggg==';

const session = userSession(13900000700);
let service: RunningService, page: Page, user: ChatUser;
beforeEach(() => {
  ({ service, page, user } = session);
});

const editable = () => page.locator('[data-slate-editor="true"]');

async function storedContent(view_id: number) {
  const reply = await user.api('/api/vip/lumo_note/open_view', { view_id });
  return (reply.Document as { view_content: unknown }).view_content;
}

async function openDocument(name: string) {
  await page.getByRole('button', { name: '笔记', exact: true }).click();
  await page.locator(`[data-list="private"][title="${name}"]`).first().click();
  await editable().waitFor();
}

/** Pastes HTML at the cursor as the clipboard would. */
async function pasteHtml(html: string) {
  await editable().evaluate((el, markup) => {
    const data = new DataTransfer();
    data.setData('text/html', markup);
    data.setData('text/plain', 'table');
    // Chromium pastes through "beforeinput", which the editor reads.
    el.dispatchEvent(
      new InputEvent('beforeinput', {
        inputType: 'insertFromPaste',
        dataTransfer: data,
        bubbles: true,
        cancelable: true,
      }),
    );
  }, html);
}

/** Drops an image file onto the last block, as a file dragged from the desktop. */
async function dropImage() {
  await editable().evaluate((el, base64) => {
    const bytes = Uint8Array.from(atob(base64), (c) => c.charCodeAt(0));
    const data = new DataTransfer();
    data.items.add(new File([bytes], 'dot.png', { type: 'image/png' }));
    const target = el.lastElementChild as HTMLElement;
    const box = target.getBoundingClientRect();
    const at = { clientX: box.left + 4, clientY: box.top + box.height / 2 };
    for (const type of ['dragenter', 'dragover', 'drop']) {
      target.dispatchEvent(
        new DragEvent(type, { dataTransfer: data, bubbles: true, cancelable: true, ...at }),
      );
    }
  }, PNG_BASE64);
}

type Node = { type?: string; text?: string; children?: Node[]; [k: string]: unknown };
const textOf = (n: Node): string => n.text ?? (n.children ?? []).map(textOf).join('');

describe('a written document', () => {
  it('is stored as the editor holds it and shown again after a reload', async () => {
    const view_id = await addNote(user, '结构文档');
    await openSignedIn(page, service, user);
    await openDocument('结构文档');
    await editable().click();

    const keys = page.keyboard;
    await keys.type('# Title');
    await keys.press('Enter');
    await keys.type('## Part');
    await keys.press('Enter');
    await keys.type('1. one');
    await keys.press('Enter');
    await keys.type('two');
    await keys.press('Enter');
    await keys.press('Enter');
    await keys.type('```');
    await keys.type('let a = 1;');
    await keys.press('Control+Enter');
    await pasteHtml(
      '<table><tr><td>c1</td><td>c2</td></tr><tr><td>c3</td><td>c4</td></tr></table>',
    );
    await dropImage();
    await expect.poll(() => page.locator('img.nb-image').count(), { timeout: 5000 }).toBe(1);

    // Saved a second after the last change, whole.
    await expect
      .poll(async () => JSON.stringify(await storedContent(view_id)), { timeout: 5000 })
      .toContain('data:image/png;base64,');
    await page.waitForTimeout(1500);
    const stored = (await storedContent(view_id)) as Node[];

    const types = stored.map((n) => n.type);
    expect(types.slice(0, 2)).toEqual(['h1', 'h2']);
    expect(stored.map(textOf).slice(0, 2)).toEqual(['Title', 'Part']);
    const items = stored.filter((n) => n.listStyleType === 'decimal');
    expect(items.map(textOf)).toEqual(['one', 'two']);
    expect(items[1]).toMatchObject({ indent: 1, listStart: 2 });
    const code = stored.find((n) => n.type === 'code_block')!;
    expect(code.children).toEqual([expect.objectContaining({ type: 'code_line' })]);
    expect(textOf(code)).toBe('let a = 1;');
    const table = stored.find((n) => n.type === 'table')!;
    expect(table.children!.map((row) => row.children!.map(textOf))).toEqual([
      ['c1', 'c2'],
      ['c3', 'c4'],
    ]);
    const image = stored.find((n) => n.type === 'img')!;
    expect(image.url).toBe(`data:image/png;base64,${PNG_BASE64}`);
    expect(image.children).toEqual([{ text: '' }]);
    expect(stored[stored.length - 1].type).toBe('p');

    // After a reload the editor shows the same document and, saving it on opening, stores the
    // very same value again: what is stored is exactly the editor's value.
    await page.reload();
    await openDocument('结构文档');
    await expect.poll(() => editable().innerText()).toContain('let a = 1;');
    await expect(page.locator('h1').filter({ hasText: 'Title' }).count()).resolves.toBe(1);
    await expect(page.locator('td').filter({ hasText: 'c4' }).count()).resolves.toBe(1);
    await expect(page.locator('img.nb-image').getAttribute('src')).resolves.toBe(image.url);
    await page.locator('h1').filter({ hasText: 'Title' }).click();
    await page.waitForTimeout(1800);
    expect(await storedContent(view_id)).toEqual(stored);
  });
});

describe('selecting blocks', () => {
  const para = (text: string) => ({ type: 'p', children: [{ text }] });

  async function openStored(name: string, content: unknown[]) {
    const view_id = await addNote(user, name, content);
    await openSignedIn(page, service, user);
    await openDocument(name);
    return view_id;
  }

  const storedTexts = async (view_id: number) =>
    ((await storedContent(view_id)) as Node[]).map(textOf);

  it('blocks selected from the margin are removed by Delete', async () => {
    const view_id = await openStored('选择', [para('one'), para('two'), para('three')]);
    const first = (await page.locator('p', { hasText: 'one' }).boundingBox())!;
    const second = (await page.locator('p', { hasText: 'two' }).boundingBox())!;
    const strip = (await page.locator('.nb-select-strip-left').boundingBox())!;
    await page.mouse.move(strip.x + 10, first.y - 4);
    await page.mouse.down();
    await page.mouse.move(first.x + 60, second.y + second.height / 2, { steps: 15 });
    await page.mouse.up();
    await expect.poll(() => page.locator('.nb-block-selected').count()).toBe(2);
    await page.keyboard.press('Delete');
    await expect.poll(() => storedTexts(view_id), { timeout: 5000 }).toEqual(['three']);
  });

  it('a block dragged by its handle into the upper half of the first is stored first', async () => {
    // Blocks stored without ids get theirs when the handle is pressed.
    const view_id = await openStored('拖动', [para('one'), para('two'), para('three')]);
    const third = page.locator('p', { hasText: 'three' });
    await third.hover();
    const handle = (await page.locator('.nb-drag-handle').nth(2).boundingBox())!;
    const first = (await page.locator('p', { hasText: 'one' }).boundingBox())!;
    await page.mouse.move(handle.x + handle.width / 2, handle.y + handle.height / 2);
    await page.mouse.down();
    // A person's drag passes over the blocks on its way; the drop line follows the pointer.
    for (let i = 1; i <= 10; i++) {
      const y = handle.y + (first.y + 3 - handle.y) * (i / 10);
      await page.mouse.move(first.x + 10, y, { steps: 2 });
      await page.waitForTimeout(50);
    }
    await page.locator('.nb-drop-line-top').waitFor();
    await page.mouse.up();
    await expect
      .poll(() => storedTexts(view_id), { timeout: 5000 })
      .toEqual(['three', 'one', 'two']);
  });
});

describe("an empty paragraph's placeholder", () => {
  it('shows where the cursor is while the editor has focus, and not after it leaves', async () => {
    await addNote(user, '提示', [
      { type: 'p', children: [{ text: 'text' }] },
      { type: 'p', children: [{ text: '' }] },
    ]);
    await openSignedIn(page, service, user);
    await openDocument('提示');
    const empty = editable().locator('p.nb-p').nth(1);
    await empty.click();
    const before = () =>
      empty.evaluate((p) => getComputedStyle(p, '::before').getPropertyValue('content'));
    await expect.poll(before).toBe('"Type a paragraph"');
    await editable().evaluate((el) => (el as HTMLElement).blur());
    await expect.poll(before).toBe('none');
    await empty.click();
    await expect.poll(before).toBe('"Type a paragraph"');
  });
});
