import { execFile } from 'node:child_process';
import { promisify } from 'node:util';
import { afterAll, beforeAll, describe, expect, it, onTestFinished } from 'vitest';
import { Host, binary, waitForInterface } from './host';
import { signInInProgram } from './signIn';
import { clickOn, editorSelector, openNotes, typeAtEndOfDocument } from './support/page';
import { childProcesses, hasEnded, waitFor } from './webdriver';

// Closing the window through the window manager loses no edit: the document's save, still
// waiting for its timer, is sent before the window goes away.

const run = promisify(execFile);

/** What the window manager's close button or Alt+F4 does: it asks the window to close. */
async function closeThroughWindowManager(title: string): Promise<void> {
  await run('wmctrl', ['-c', title]);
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
    const text = `typed before closing ${Date.now()}`;
    await typeAtEndOfDocument(first, text);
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
          editorSelector,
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
