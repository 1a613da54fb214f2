import { afterAll, beforeAll, beforeEach, describe, expect, it } from 'vitest';
import { createServer, type Server } from 'node:http';
import type { AddressInfo } from 'node:net';
import { Host, waitForInterface } from './host';
import { waitFor, type Session } from './webdriver';

// The window shows the program's own documents and nothing else, only those reach the host,
// and their content policy keeps foreign scripts, frames and remote images out.

const settle = () => new Promise((r) => setTimeout(r, 700));

describe('desktop program isolation', () => {
  const host = new Host();
  let session: Session;
  let server: Server;
  let outside: string;
  const requests: string[] = [];

  beforeAll(async () => {
    // A loopback web server standing for anywhere outside the program: it must never be asked.
    server = createServer((request, response) => {
      requests.push(request.url ?? '');
      response.writeHead(200, { 'Content-Type': 'text/html', 'Access-Control-Allow-Origin': '*' });
      response.end('<!doctype html><title>outside</title><p>outside</p>');
    });
    await new Promise<void>((r) => server.listen(0, '127.0.0.1', r));
    outside = `http://127.0.0.1:${(server.address() as AddressInfo).port}`;
    await host.start();
    session = await host.open();
    await session.setPageLoadTimeout(3_000);
  });

  afterAll(async () => {
    await session?.close();
    await host.stop();
    await new Promise((r) => server?.close(r));
  });

  beforeEach(async () => {
    requests.length = 0;
    if (!(await session.url()).startsWith('tessaro://app/')) {
      await session.navigate('tessaro://app/');
      await waitForInterface(session);
    }
  });

  // Navigation the driver asks for may be refused (an error) or end at once; either way is fine.
  const tryNavigate = (url: string) => session.navigate(url).catch(() => undefined);

  it('keeps the main frame on its own documents, however another address is asked for', async () => {
    // The interface's router may still move between its own paths meanwhile; that is fine.
    const ownDocument = /^tessaro:\/\/app\//;
    for (const url of [
      `${outside}/driver`,
      'data:text/html,<p>data</p>',
      'tessaro://other/',
      // A media embed's provider may fill a sub-frame, never the window.
      'https://www.youtube.com/embed/dQw4w9WgXcQ',
    ]) {
      await tryNavigate(url);
      await settle();
      expect(await session.url()).toMatch(ownDocument);
    }
    for (const script of [
      `location.href = '${outside}/script';`,
      `location.replace('data:text/html,<p>data</p>');`,
      `location.href = 'https://player.vimeo.com/video/76979871';`,
      `window.open('${outside}/popup');`,
      `const form = document.createElement('form'); form.action = '${outside}/form';
       form.method = 'get'; document.body.append(form); form.submit();`,
    ]) {
      await session.execute(script);
      await settle();
      expect(await session.url()).toMatch(ownDocument);
    }
    expect(await session.execute('return !!window.__TESSARO__;')).toBe(true);
    expect(requests).toEqual([]);
  });

  it('loads no sub-frame from outside the program', async () => {
    await session.execute(
      `for (const src of [arguments[0], 'data:text/html,<p>data</p>']) {
         const frame = document.createElement('iframe');
         frame.className = 'e2e-frame';
         frame.src = src;
         document.body.append(frame);
       }`,
      `${outside}/frame`,
    );
    await settle();
    expect(requests).toEqual([]);
    const shown = await session.execute<string[]>(
      `return Array.from(document.querySelectorAll('.e2e-frame'), (frame) => {
         try { return frame.contentDocument?.body?.textContent ?? 'hidden'; }
         catch { return 'hidden'; }
       });`,
    );
    expect(shown.every((text) => !text.includes('outside') && !text.includes('data'))).toBe(true);
    await session.execute(`document.querySelectorAll('.e2e-frame').forEach((f) => f.remove());`);
  });

  it('gives the page the bridge but never the host channel itself', async () => {
    expect(await session.invoke('app.name')).toBe('Tessaro');
    expect(await session.execute('return typeof window.webkit?.messageHandlers?.tessaro;')).toBe(
      'undefined',
    );
  });

  it('a document that is not the program’s own cannot call the host', async () => {
    await tryNavigate('about:blank');
    await waitFor('the empty document', async () => (await session.url()) === 'about:blank');
    expect(await session.execute('return typeof window.__TESSARO__;')).toBe('undefined');
    expect(await session.execute('return typeof window.webkit?.messageHandlers?.tessaro;')).toBe(
      'undefined',
    );
    // Speaking the bridge's own document events gets no answer: no relay runs here.
    const answered = await session.run(`
      let answered = false;
      document.addEventListener('tessaro:answer', () => { answered = true; });
      document.dispatchEvent(new CustomEvent('tessaro:call', {
        detail: JSON.stringify({ id: 1, name: 'app.name', args: {} }),
      }));
      await new Promise((r) => setTimeout(r, 1000));
      return answered;`);
    expect(answered).toBe(false);

    // Back on its own document the program works as before.
    await session.navigate('tessaro://app/');
    await waitForInterface(session);
    expect(await session.invoke('app.name')).toBe('Tessaro');
  });

  it('a frame of another origin inside the window cannot reach the host', async () => {
    await session.execute(
      `const frame = document.createElement('iframe');
       frame.className = 'e2e-frame';
       frame.sandbox = 'allow-scripts';
       frame.srcdoc = '<p>sandboxed</p>';
       document.body.append(frame);`,
    );
    await settle();
    const index = await session.execute<number>(
      `return Array.from(window.frames).indexOf(document.querySelector('.e2e-frame').contentWindow);`,
    );
    await session.switchToFrame(index);
    try {
      const seen = await session.execute<Record<string, unknown>>(
        `let parentBridge;
         try { parentBridge = typeof parent.__TESSARO__; } catch { parentBridge = 'blocked'; }
         return {
           text: document.body.textContent,
           bridge: typeof window.__TESSARO__,
           channel: typeof window.webkit?.messageHandlers?.tessaro,
           parentBridge,
         };`,
      );
      expect(seen).toEqual({
        text: 'sandboxed',
        bridge: 'undefined',
        channel: 'undefined',
        parentBridge: 'blocked',
      });
    } finally {
      await session.switchToFrame(null);
      await session.execute(`document.querySelectorAll('.e2e-frame').forEach((f) => f.remove());`);
    }
  });

  it('serves its documents with a content policy that keeps foreign content out', async () => {
    const policy = await session.run(
      `return (await fetch('/login')).headers.get('content-security-policy');`,
    );
    expect(policy).toContain("script-src 'self'");
    expect(policy).toContain("object-src 'none'");
    expect(policy).toContain("base-uri 'none'");
    const frames = /frame-src ([^;]*)/.exec(policy)?.[1].split(' ');
    expect(frames).toEqual([
      'https://www.youtube.com',
      'https://player.vimeo.com',
      'https://player.youku.com',
      'https://www.dailymotion.com',
      'https://coub.com',
      'https://platform.twitter.com',
    ]);
    expect(
      await session.run(`return (await fetch('/ct4.js')).headers.get('content-security-policy');`),
    ).toBeNull();

    const outcome = await session.run(
      `const violations = [];
       document.addEventListener('securitypolicyviolation', (e) =>
         violations.push(e.effectiveDirective.replace(/-elem$/, '')));
       const inline = document.createElement('script');
       inline.textContent = 'window.__e2eInline = true;';
       document.head.append(inline);
       const image = document.createElement('img');
       image.src = args[0] + '/image.png';
       document.body.append(image);
       const frames = [args[0] + '/frame', 'https://www.youtube.com/embed/dQw4w9WgXcQ'].map((src) => {
         const frame = document.createElement('iframe');
         frame.src = src;
         document.body.append(frame);
         return frame;
       });
       const blockedFrames = [];
       document.addEventListener('securitypolicyviolation', (e) => {
         if (e.effectiveDirective === 'frame-src') blockedFrames.push(new URL(e.blockedURI).origin);
       });
       const ownImage = await new Promise((resolve) => {
         const own = new Image();
         own.onload = () => resolve(true);
         own.onerror = () => resolve(false);
         own.src = '/tessaro.png';
       });
       let fetched;
       try { await fetch(args[0] + '/fetch'); fetched = true; } catch { fetched = false; }
       await new Promise((r) => setTimeout(r, 500));
       image.remove();
       inline.remove();
       frames.forEach((frame) => frame.remove());
       return { inline: window.__e2eInline === true, ownImage, fetched, violations, blockedFrames };`,
      outside,
    );
    expect(outcome.inline).toBe(false);
    expect(outcome.ownImage).toBe(true);
    expect(outcome.fetched).toBe(false);
    expect(outcome.violations).toEqual(
      expect.arrayContaining(['script-src', 'img-src', 'connect-src', 'frame-src']),
    );
    // Only the outside frame broke the policy; the embed provider's frame did not.
    expect(outcome.blockedFrames).toEqual([outside]);
    expect(requests).toEqual([]);
  });
});
