import { afterAll, beforeAll, describe, expect, it } from 'vitest';
import { Host, binary } from './host';
import { childProcesses, hasEnded, waitFor, type Session } from './webdriver';

// The interface's own title bar driving the real window.

const glyph = (session: Session) =>
  session.execute<string | null>(
    `return document.querySelector('#titlebar-maximize svg')?.getAttribute('data-glyph') ?? null;`,
  );

describe('title bar window buttons', () => {
  const host = new Host();
  let session: Session;

  beforeAll(async () => {
    await host.start();
    session = await host.open();
    await waitFor('the title bar', () => glyph(session));
  });

  afterAll(async () => {
    await session?.close();
    await host.stop();
  });

  it('the maximise button toggles the real window and its glyph', async () => {
    const restored = await session.windowRect();
    expect(await session.invoke<boolean>('window.is_maximized')).toBe(false);
    expect(await glyph(session)).toBe('maximize');

    await session.click('#titlebar-maximize');
    await waitFor('maximised', () => session.invoke<boolean>('window.is_maximized'));
    await waitFor('the restore glyph', async () => (await glyph(session)) === 'restore');
    const maximised = await waitFor('a larger window', async () => {
      const rect = await session.windowRect();
      return rect.width > restored.width ? rect : undefined;
    });
    expect(maximised.height).toBeGreaterThan(restored.height);

    await session.click('#titlebar-maximize');
    await waitFor('restored', async () => !(await session.invoke<boolean>('window.is_maximized')));
    await waitFor('the maximise glyph', async () => (await glyph(session)) === 'maximize');
    await waitFor(
      'the old size',
      async () => (await session.windowRect()).width === restored.width,
    );
  });
});

describe('title bar close button', () => {
  const host = new Host();

  beforeAll(() => host.start());
  afterAll(() => host.stop());

  it('ends the process', async () => {
    const session = await host.open();
    await waitFor('the title bar', () => glyph(session));
    const program = childProcesses(host.driverPid).find((p) => p.exe === binary);
    expect(program).toBeDefined();
    await session.click('#titlebar-close').catch(() => undefined);
    await waitFor('the program to end', async () => hasEnded(program!.pid), 10_000);
    await session.close();
  });
});
