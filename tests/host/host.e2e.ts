import { afterAll, beforeAll, describe, expect, it } from 'vitest';
import { mkdtempSync, mkdirSync, rmSync, writeFileSync } from 'node:fs';
import { tmpdir } from 'node:os';
import { join } from 'node:path';
import { Host, binary, waitForInterface } from './host';
import { windowIconSizes } from './support/windowIcon';
import { childProcesses, hasEnded, waitFor, type Session } from './webdriver';

describe('desktop program', () => {
  const host = new Host();
  let session: Session;

  beforeAll(async () => {
    await host.start();
    session = await host.open();
  });

  afterAll(async () => {
    await session?.close();
    await host.stop();
  });

  it('starts on the interface served from its private scheme', async () => {
    expect(await session.title()).toBe('Tessaro');
    const url = new URL(await session.url());
    expect(url.protocol).toBe('tessaro:');
    expect(url.host).toBe('app');
    const secure = await session.execute<boolean>('return window.isSecureContext;');
    expect(secure).toBe(true);
  });

  // The icon is scaled off the main thread after start; the window manager must still get it,
  // in the sizes task bars and switchers pick from.
  it('gives the window manager its icon in the usual small sizes, without the 512 px source', async () => {
    let sizes: string[] = [];
    await waitFor('the window icon', async () => (sizes = await windowIconSizes()).length > 0);
    expect(sizes).toEqual(['16x16', '24x24', '32x32', '48x48', '64x64', '128x128']);
  });

  it('answers a reload at /login and at unknown paths with the HTML document', async () => {
    for (const path of ['/login', '/no/such/page']) {
      await session.navigate(`tessaro://app${path}`);
      await waitForInterface(session);
      expect(await session.execute('return location.pathname;')).toBe(path);
      expect(await session.title()).toBe('Tessaro');
    }
    const types = await session.run(`
      const out = {};
      for (const path of ['/', '/login', '/missing.png', '/ct4.js', '/tessaro.png', '/images/tessaro.svg']) {
        const response = await fetch(path);
        out[path] = [response.status, response.headers.get('content-type')];
      }
      return out;`);
    expect(types['/'][1]).toMatch(/^text\/html/);
    expect(types['/login'][1]).toMatch(/^text\/html/);
    expect(types['/missing.png'][1]).toMatch(/^text\/html/);
    expect(types['/ct4.js']).toEqual([200, 'text/javascript']);
    expect(types['/tessaro.png']).toEqual([200, 'image/png']);
    expect(types['/images/tessaro.svg']).toEqual([200, 'image/svg+xml']);
  });

  it('round-trips bridge calls', async () => {
    expect(await session.invoke('app.version')).toBe('0.1.0');
    expect(await session.invoke('app.name')).toBe('Tessaro');
    expect(await session.invoke('window.title')).toBe('Tessaro');
    expect(typeof (await session.invoke('window.is_maximized'))).toBe('boolean');
    const size = await session.invoke<{ width: number; height: number }>('window.inner_size');
    expect(size).toEqual({ width: 1024, height: 600 });
    const id = await session.run(`return window.__TESSARO__.listen('drag-drop', () => {});`);
    expect(Number.isInteger(id)).toBe(true);
    const unlistened = `return (await window.__TESSARO__.unlisten(args[0])) === undefined;`;
    expect(await session.run(unlistened, id)).toBe(true);
  });

  it('refuses unknown and ungranted operations and bad arguments with an error text', async () => {
    const refusal = (name: string, args?: object) =>
      session.invoke(name, args).then(
        () => 'resolved',
        (error: Error) => error.message,
      );
    expect(await refusal('no.such.operation')).toMatch(/unknown operation `no\.such\.operation`/);
    expect(await refusal('window.set_title', { title: 'x' })).toMatch(
      /unknown operation `window\.set_title`/,
    );
    const missing = await refusal('read_file_as_base64', {});
    expect(missing).toContain('`filePath`');
    expect(missing).toContain('`read_file_as_base64`');
    expect(await refusal('read_file_as_base64', { filePath: 7 })).toMatch(/`filePath`/);
    expect(await session.title()).toBe('Tessaro');
  });

  it('reads no file that was not dropped on the window, whatever the path', async () => {
    const folder = mkdtempSync(join(tmpdir(), 'tessaro-files-'));
    try {
      writeFileSync(join(folder, 'picture.png'), Buffer.from([0x89, 0x50, 0x4e, 0x47]));
      mkdirSync(join(folder, 'folder.png'));
      // Existing or not, file or folder, absolute or relative: the same refusal, so the page
      // cannot even learn what exists.
      for (const filePath of [
        join(folder, 'picture.png'),
        join(folder, 'nope.png'),
        join(folder, 'folder.png'),
        '/etc/passwd',
        'picture.png',
      ]) {
        await expect(session.invoke('read_file_as_base64', { filePath })).rejects.toThrow(
          /^Permission denied \(os error 13\)$/,
        );
      }
    } finally {
      rmSync(folder, { recursive: true, force: true });
    }
  });

  it('hands /api/ requests to the embedded service', async () => {
    const reply = await session.run(`
      const response = await fetch('/api/vip/user_profile', {
        method: 'POST',
        headers: { 'Content-Type': 'application/json' },
        body: '{}',
      });
      return { status: response.status, type: response.headers.get('content-type'), body: await response.json() };`);
    expect(reply.status).toBe(200);
    expect(reply.type).toMatch(/application\/json/);
    expect(reply.body.Status).toBe(401);
  });

  it('keeps the window on the interface when links are clicked', async () => {
    const start = await session.url();
    const addLink = (target: string) =>
      session.execute(
        `document.getElementById('e2e-link')?.remove();
         const link = document.createElement('a');
         link.id = 'e2e-link';
         link.href = 'https://example.com/';
         link.target = arguments[0];
         link.textContent = 'outside';
         link.style = 'position:fixed;left:20px;top:120px;z-index:2147483647;background:#fff;padding:12px';
         document.body.append(link);
         window.__e2eClicks = [];
         if (!window.__e2eWatching) {
           window.__e2eWatching = true;
           document.addEventListener('click', (event) => window.__e2eClicks.push(event.defaultPrevented));
         }`,
        target,
      );
    // target "_blank": the page script cancels the click and hands the address to the system.
    await addLink('_blank');
    await session.click('#e2e-link');
    await waitFor('the click', () => session.execute<number>('return window.__e2eClicks.length;'));
    expect(await session.execute('return window.__e2eClicks;')).toEqual([true]);
    await new Promise((r) => setTimeout(r, 500));
    expect(await session.url()).toBe(start);

    // Without it the click is the web view's, but the window still never leaves the interface.
    await addLink('');
    await session.click('#e2e-link');
    await waitFor('the click', () => session.execute<number>('return window.__e2eClicks.length;'));
    expect(await session.execute('return window.__e2eClicks;')).toEqual([false]);
    await new Promise((r) => setTimeout(r, 500));
    expect(await session.url()).toBe(start);
    expect(await session.execute('return !!window.__TESSARO__;')).toBe(true);
  });

  it('maximises and restores the real window', async () => {
    const restored = await session.windowRect();
    await session.invoke('window.maximize');
    await waitFor('maximised', () => session.invoke<boolean>('window.is_maximized'));
    const maximised = await waitFor('a larger window', async () => {
      const rect = await session.windowRect();
      return rect.width > restored.width ? rect : undefined;
    });
    expect(maximised.height).toBeGreaterThan(restored.height);

    await session.invoke('window.toggle_maximize');
    await waitFor('restored', async () => !(await session.invoke<boolean>('window.is_maximized')));
    await waitFor(
      'the old size',
      async () => (await session.windowRect()).width === restored.width,
    );
  });
});

describe('desktop program across runs', () => {
  const host = new Host();

  beforeAll(() => host.start());
  afterAll(() => host.stop());

  it('keeps local storage across a restart', async () => {
    const first = await host.open();
    const value = `kept-${Date.now()}`;
    await first.execute(`localStorage.setItem('e2e-probe', arguments[0]);`, value);
    await first.close();

    const second = await host.open();
    try {
      expect(await second.execute(`return localStorage.getItem('e2e-probe');`)).toBe(value);
    } finally {
      await second.close();
    }
  });

  it('ends the process when the window closes', async () => {
    const session = await host.open();
    const program = childProcesses(host.driverPid).find((p) => p.exe === binary);
    expect(program).toBeDefined();
    await session.invoke('window.close').catch(() => undefined);
    await waitFor('the program to end', async () => hasEnded(program!.pid), 10_000);
    await session.close();
  });
});
