import { execFile } from 'node:child_process';
import { existsSync, mkdtempSync, readFileSync, readdirSync, rmSync } from 'node:fs';
import { tmpdir } from 'node:os';
import { join } from 'node:path';
import { promisify } from 'node:util';
import { afterAll, beforeAll, describe, expect, it } from 'vitest';
import { Host, waitForInterface } from './host';
import { signInInProgram } from './signIn';
import { clickOn, openNotes, typeAtEndOfDocument } from './support/page';
import { waitFor, type Session } from './webdriver';

// A document exported through the notes menu goes through the system's save dialog, answered
// here as a person would (typing the path and pressing Enter), and lands in exactly that file.

const run = promisify(execFile);

/** The id of the save dialog's window while it is shown. */
async function saveDialog(): Promise<string | undefined> {
  try {
    const { stdout } = await run('xdotool', [
      'search',
      '--onlyvisible',
      '--name',
      '导出为 Markdown',
    ]);
    return stdout.trim().split('\n')[0] || undefined;
  } catch {
    return undefined; // xdotool ends with an error while nothing matches
  }
}

describe('exporting a document as Markdown', () => {
  const host = new Host();
  const folder = mkdtempSync(join(tmpdir(), 'tessaro-export-'));
  let session: Session;

  beforeAll(async () => {
    await host.start();
    session = await host.open();
  });

  afterAll(async () => {
    await session?.close();
    await host.stop();
    rmSync(folder, { recursive: true, force: true });
  });

  it('writes the document to the path chosen in the save dialog and nowhere else', async () => {
    await signInInProgram(host, session, '13700000077');
    await session.navigate('tessaro://app/');
    await waitForInterface(session);
    await openNotes(session);
    await clickOn(session, '[aria-label="新建文档"]');
    const text = `导出的正文 ${Date.now()}`;
    await typeAtEndOfDocument(session, text);

    await clickOn(session, '[data-list="private"][title="新页面"] [aria-label="菜单"]');
    await clickOn(session, '[role="menu"] [role="menuitem"]', '导出为 Markdown');

    const target = join(folder, 'exported.md');
    // Answered as a person would: the name field has the focus, its proposed name selected up to
    // the extension; cleared, it takes a whole path. A dialog still filling itself in can drop
    // the keys, so they are sent again while it stays open.
    await waitFor(
      'the dialog to save the file',
      async () => {
        const dialog = await saveDialog();
        if (dialog) {
          await run('xdotool', ['windowactivate', '--sync', dialog]);
          await run('xdotool', ['key', 'ctrl+a', 'BackSpace']);
          await run('xdotool', ['type', '--delay', '20', target]);
          await run('xdotool', ['key', 'Return']);
        }
        const deadline = Date.now() + 5000;
        while (Date.now() < deadline && !existsSync(target)) {
          await new Promise((r) => setTimeout(r, 100));
        }
        return existsSync(target);
      },
      60_000,
    );
    const written = readFileSync(target, 'utf8');
    expect(written).toContain(text);
    // The file is written whole and alone: no temporary file is left beside it.
    expect(readdirSync(folder)).toEqual(['exported.md']);
  }, 180_000);
});
