import { execFile } from 'node:child_process';
import { promisify } from 'node:util';
import { afterAll, beforeAll, describe, expect, it, onTestFinished } from 'vitest';
import { Host, binary, waitForInterface } from './host';
import { signInInProgram } from './signIn';
import { childProcesses, hasEnded, waitFor, type Session } from './webdriver';

// Closing the window through the window manager loses no edit: the document's save, still
// waiting for its timer, is sent before the window goes away.

const run = promisify(execFile);
const editor = '[data-slate-editor="true"]';

/** What the window manager's close button or Alt+F4 does: it asks the window to close. */
async function closeThroughWindowManager(title: string): Promise<void> {
  await run('wmctrl', ['-c', title]);
}

const present = (session: Session, selector: string) =>
  session.execute<boolean>(`return !!document.querySelector(arguments[0]);`, selector);

/** Clicks in the page once the element is there (in one step: the interface may redraw an
 * element between a driver's lookup and its click). */
async function clickOn(session: Session, selector: string): Promise<void> {
  await waitFor(
    selector,
    () =>
      session.execute<boolean>(
        `const element = document.querySelector(arguments[0]);
         element?.click();
         return !!element;`,
        selector,
      ),
    60_000,
  );
}

async function openNotes(session: Session): Promise<void> {
  await waitFor('the section rail', () => present(session, '[aria-label="笔记"]'), 60_000);
  await clickOn(session, '[aria-label="笔记"]');
  await waitFor(
    'the notes sidebar',
    () => present(session, '[data-testid="notes-sidebar"]'),
    60_000,
  );
}

describe('closing the desktop window', () => {
  const host = new Host();

  beforeAll(() => host.start());
  afterAll(() => host.stop());

  it('keeps what was typed less than a second before the window manager closed it', async () => {
    const first = await host.open();
    onTestFinished(() => first.close());
    const program = childProcesses(host.driverPid).find((p) => p.exe === binary);
    expect(program).toBeDefined();
    await signInInProgram(host, first, '13700000042');
    await first.navigate('tessaro://app/');
    await waitForInterface(first);
    await openNotes(first);
    await clickOn(first, '[aria-label="新建文档"]');
    await waitFor('the editor', () => present(first, editor), 60_000);
    const text = `typed before closing ${Date.now()}`;
    // Typed as the browser's own text insertion, which the editor takes as typing (keys sent
    // through the driver do not reach a content-editable element in this web view).
    await first.execute(
      `const target = document.querySelector(arguments[0]);
       target.focus();
       const range = document.createRange();
       range.selectNodeContents(target.querySelector('[data-slate-node="text"]'));
       range.collapse(false);
       getSelection().removeAllRanges();
       getSelection().addRange(range);`,
      editor,
    );
    // The editor takes up the new selection on the next selection change event.
    await new Promise((r) => setTimeout(r, 200));
    await first.execute(`document.execCommand('insertText', false, arguments[0]);`, text);
    await waitFor('the typed text', () =>
      first.execute<boolean>(
        `return document.querySelector(arguments[0]).textContent.includes(arguments[1]);`,
        editor,
        text,
      ),
    );
    // Well inside the editor's one-second save delay.
    await closeThroughWindowManager('Tessaro');
    await waitFor('the program to end', async () => hasEnded(program!.pid), 10_000);
    await first.close();

    const second = await host.open();
    try {
      await openNotes(second);
      await clickOn(second, '[data-list="private"][title="新页面"]');
      const shown = await waitFor('the document with the text', () =>
        second.execute<string>(
          `const editor = document.querySelector(arguments[0]);
           return editor && editor.textContent.includes(arguments[1]) ? editor.textContent : null;`,
          editor,
          text,
        ),
      );
      expect(shown).toContain(text);
    } finally {
      await second.close();
    }
  });

  // A page that cannot answer (here: its script is stuck for 20 s) keeps the window open no
  // longer than the host's limit, and not at all once the user asks again.
  it.each([
    { closes: 2, atLeastMs: 0, atMostMs: 3000 },
    { closes: 1, atLeastMs: 4000, atMostMs: 9000 },
  ])('a stuck page: $closes close request(s) end the program', async (c) => {
    const session = await host.open();
    onTestFinished(() => session.close());
    const program = childProcesses(host.driverPid).find((p) => p.exe === binary);
    expect(program).toBeDefined();
    await session.execute(
      `setTimeout(() => { const end = Date.now() + 20000; while (Date.now() < end) {} }, 200);`,
    );
    await new Promise((r) => setTimeout(r, 600));
    const asked = Date.now();
    await closeThroughWindowManager('Tessaro');
    if (c.closes === 2) {
      await new Promise((r) => setTimeout(r, 1000));
      expect(hasEnded(program!.pid)).toBe(false);
      await closeThroughWindowManager('Tessaro');
    }
    await waitFor('the program to end', async () => hasEnded(program!.pid), 15_000);
    const took = Date.now() - asked;
    expect(took).toBeGreaterThanOrEqual(c.atLeastMs);
    expect(took).toBeLessThan(c.atMostMs);
    await session.close();
  });
});
