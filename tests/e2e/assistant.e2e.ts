import type { Page } from 'playwright-core';
import { beforeEach, describe, expect, it } from 'vitest';
import { openSignedIn, type ChatUser } from './support/chatSetup';
import { addNote } from './support/seed';
import type { FakeVendor } from './support/fakeVendor';
import type { RunningService } from './support/service';
import { vendorSession } from './support/userSession';

// The editor's writing assistant against the real service and a fake vendor: the AI menu's
// proposals and the grey suggestion text, and what of them reaches the stored document.

const CONTINUATION = '于是大家都回家了。';
const IMPROVED = '一个更好的说法';
const SUGGESTION = 'and then it rained.';
// 100 pieces 40 ms apart: four seconds of streaming to interrupt.
const LONG_ANSWER = '很长的回答'.repeat(40);
// The machine is shared with builds: the editor's chunk alone may take many seconds to load.
const SLOW = 120_000;

const session = vendorSession(13900000700, {
  chunkChars: 2,
  chunkDelayMs: 40,
  scripts: [
    { contains: 'Continue writing AFTER', content: CONTINUATION },
    { contains: 'Improve the writing', content: IMPROVED },
    { contains: 'LONG', content: LONG_ANSWER },
  ],
});
let service: RunningService, vendor: FakeVendor, page: Page, user: ChatUser;
beforeEach(() => {
  ({ service, vendor, page, user } = session);
});

// The document's own editor (the AI menu's preview is an editor too).
const editable = () => page.getByTestId('document-editor').locator('[data-slate-editor="true"]');
const aiMenu = () => page.getByRole('dialog', { name: 'AI menu' });
const command = (label: string) => aiMenu().getByRole('option', { name: label });

async function storedContent(view_id: number): Promise<unknown> {
  const reply = await user.api('/api/vip/lumo_note/open_view', { view_id });
  return (reply.Document as { view_content: unknown }).view_content;
}

/** A document holding `text` in its one paragraph, open in the editor with the cursor at its end. */
async function openDocument(name: string, text: string): Promise<number> {
  const view_id = await addNote(user, name);
  await openSignedIn(page, service, user);
  await page.getByRole('button', { name: '笔记', exact: true }).click();
  await page.locator(`[data-list="private"][title="${name}"]`).first().click();
  await editable().click();
  await page.keyboard.type(text);
  // Keys pressed before the editor has taken in the last typed character can be lost.
  await expect.poll(() => editable().innerText()).toContain(text);
  return view_id;
}

/** Opens the AI menu at the cursor (Meta+J). */
async function openAIMenu() {
  await page.keyboard.press('Meta+j');
  await aiMenu().waitFor();
}

/** The stored document once it has settled on `expected` (saves follow edits by a second). */
async function storedSettles(view_id: number, check: (json: string) => boolean) {
  await expect
    .poll(async () => check(JSON.stringify(await storedContent(view_id))), { timeout: 8000 })
    .toBe(true);
  return JSON.stringify(await storedContent(view_id));
}

describe('AI menu', () => {
  it(
    '续写 at the end of a paragraph, accepted: the text stays and no ai mark is stored',
    async () => {
      const view_id = await openDocument('续写', '今天开会到很晚。');
      await openAIMenu();
      await command('续写').click();
      await expect.poll(() => editable().innerText(), { timeout: 8000 }).toContain(CONTINUATION);
      await command('接受').click();
      await aiMenu().waitFor({ state: 'detached' });
      const stored = await storedSettles(view_id, (json) => json.includes(CONTINUATION));
      expect(stored).not.toContain('"ai"');
      expect(stored).toContain('今天开会到很晚');
    },
    SLOW,
  );

  it(
    '放弃 takes the proposal back out of the document',
    async () => {
      const view_id = await openDocument('放弃', '留下的文字。');
      await openAIMenu();
      await command('续写').click();
      await expect.poll(() => editable().innerText(), { timeout: 8000 }).toContain(CONTINUATION);
      await command('放弃').click();
      await aiMenu().waitFor({ state: 'detached' });
      expect(await editable().innerText()).not.toContain(CONTINUATION);
      const stored = await storedSettles(
        view_id,
        (json) => json.includes('留下的文字') && !json.includes(CONTINUATION),
      );
      expect(stored).toContain('留下的文字');
      expect(stored).not.toContain('"ai"');
    },
    SLOW,
  );

  it(
    '提升写作 on a selection, then 替换选中的部分 puts the preview in its place',
    async () => {
      const view_id = await openDocument('提升', '开头 这句话写得不好');
      // Chromium can drop a key pressed while the editor re-renders: extend until it is all taken.
      const selected = () => page.evaluate(() => window.getSelection()?.toString() ?? '');
      for (let i = 0; i < 14 && (await selected()) !== '这句话写得不好'; i++) {
        await page.keyboard.press('Shift+ArrowLeft');
      }
      expect(await selected()).toBe('这句话写得不好');
      await openAIMenu();
      await command('提升写作').click();
      const preview = aiMenu().getByRole('region', { name: 'AI answer' });
      await expect.poll(() => preview.innerText(), { timeout: 8000 }).toContain(IMPROVED);
      // The answer is only previewed until it is used.
      expect(await editable().innerText()).toContain('这句话写得不好');
      await command('替换选中的部分').click();
      await aiMenu().waitFor({ state: 'detached' });
      await expect.poll(() => editable().innerText()).toContain(`开头 ${IMPROVED}`);
      expect(await editable().innerText()).not.toContain('这句话写得不好');
      const stored = await storedSettles(view_id, (json) => json.includes(IMPROVED));
      expect(stored).not.toContain('写得不好');
    },
    SLOW,
  );

  it(
    'a keyboard selection and a double click each bring up the selection toolbar; Ask AI there opens the selection commands',
    async () => {
      await openDocument('工具栏', '开头 这句话写得不好');
      const toolbar = page.locator('.nb-selection-toolbar');
      for (let i = 0; i < 3; i++) await page.keyboard.press('Shift+ArrowLeft');
      await toolbar.waitFor({ timeout: 8000 });
      await page.keyboard.press('ArrowRight');
      await toolbar.waitFor({ state: 'detached' });
      await editable().getByText('开头', { exact: false }).dblclick();
      await toolbar.waitFor({ timeout: 8000 });
      await toolbar.getByRole('button', { name: 'Ask AI' }).click();
      await command('提升写作').waitFor();
      expect(await command('续写').count()).toBe(0);
    },
    SLOW,
  );

  it(
    'Escape while the answer streams stops it and keeps what arrived as the proposal',
    async () => {
      await openDocument('停下', '等一下。');
      const before = await editable().innerText();
      await openAIMenu();
      await aiMenu().getByRole('textbox').fill('LONG 写点什么');
      await page.keyboard.press('Enter');
      await aiMenu().getByRole('status').waitFor();
      await expect.poll(() => editable().innerText(), { timeout: 8000 }).toContain('很长');
      await page.keyboard.press('Escape');
      await command('接受').waitFor();
      expect(await aiMenu().getByRole('status').count()).toBe(0);
      const kept = await editable().innerText();
      expect(kept).toContain(before.trim());
      expect(kept).toContain('很长');
      expect(kept).not.toContain(LONG_ANSWER);
      // Nothing more arrives after the stop.
      await page.waitForTimeout(1000);
      expect(await editable().innerText()).toBe(kept);
    },
    SLOW,
  );
});

describe('suggestion text', () => {
  it(
    'shows grey text after a typed word and a space; Tab puts it into the document',
    async () => {
      vendor.scripts.push({
        contains: 'Continue the text up to the next punctuation mark',
        content: SUGGESTION,
      });
      const before = vendor.requests.length;
      const view_id = await openDocument('建议', 'It was cloudy ');
      const ghost = page.getByTestId('suggestion-text');
      await ghost.waitFor({ timeout: 8000 });
      expect(await ghost.innerText()).toBe(SUGGESTION);
      // Drawn only: until it is taken, the stored text does not hold it.
      await storedSettles(view_id, (json) => json.includes('It was cloudy'));
      expect(JSON.stringify(await storedContent(view_id))).not.toContain('rained');
      await page.keyboard.press('Tab');
      await ghost.waitFor({ state: 'detached' });
      await expect.poll(() => editable().innerText()).toContain(`It was cloudy ${SUGGESTION}`);
      await storedSettles(view_id, (json) => json.includes(`It was cloudy ${SUGGESTION}`));
      // The request went with the sign-in, to the service, which asked the vendor once.
      const asked = vendor.requests
        .slice(before)
        .filter((r) =>
          JSON.stringify(r.messages).includes('Continue the text up to the next punctuation mark'),
        );
      expect(asked).toHaveLength(1);
      expect(asked[0].messages[0]).toMatchObject({ role: 'system' });
    },
    SLOW,
  );
});
