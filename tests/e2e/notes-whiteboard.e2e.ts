import type { Page } from 'playwright-core';
import { beforeEach, describe, expect, it } from 'vitest';
import type { Browser } from './support/browser';
import { openSignedIn, type ChatUser } from './support/chatSetup';
import { addNote } from './support/seed';
import type { RunningService } from './support/service';
import { userSession } from './support/userSession';

// A whiteboard stored through the service is drawn in the editor, with the drawing component
// and its fonts taken from the interface's own files: no request may leave the machine.

const session = userSession(13900000700);
let service: RunningService, browser: Browser, page: Page, user: ChatUser;
beforeEach(() => {
  ({ service, browser, page, user } = session);
});

const LOCAL_HOSTS = new Set(['127.0.0.1', 'localhost', '[::1]']);

/** Every request for another host is refused and remembered. */
async function refuseForeignRequests(): Promise<string[]> {
  const foreign: string[] = [];
  await browser.context.route('**/*', (route) => {
    const url = new URL(route.request().url());
    if (LOCAL_HOSTS.has(url.hostname)) return route.continue();
    foreign.push(url.href);
    return route.abort('blockedbyclient');
  });
  return foreign;
}

const common = {
  angle: 0,
  strokeWidth: 2,
  strokeStyle: 'solid',
  roughness: 0,
  opacity: 100,
  groupIds: [],
  frameId: null,
  roundness: null,
  version: 1,
  versionNonce: 1,
  isDeleted: false,
  boundElements: null,
  updated: 1,
  link: null,
  locked: false,
};

const drawing = {
  elements: [
    {
      ...common,
      id: 'box',
      type: 'rectangle',
      x: 0,
      y: 0,
      width: 240,
      height: 120,
      seed: 7,
      index: 'a0',
      strokeColor: '#e03131',
      backgroundColor: '#e03131',
      fillStyle: 'solid',
    },
    {
      ...common,
      id: 'label',
      type: 'text',
      x: 0,
      y: 160,
      width: 200,
      height: 25,
      seed: 8,
      index: 'a1',
      strokeColor: '#1e1e1e',
      backgroundColor: 'transparent',
      fillStyle: 'solid',
      // Chinese text needs the face that is not shipped: it must fall back without the network.
      text: 'Hello 白板',
      originalText: 'Hello 白板',
      fontSize: 20,
      fontFamily: 5,
      textAlign: 'left',
      verticalAlign: 'top',
      containerId: null,
      autoResize: true,
      lineHeight: 1.25,
    },
  ],
  state: { viewBackgroundColor: '#ffffff', collaborators: {}, gridSize: null },
};

/** How many pixels of the whiteboard's drawn layer are the box's red. */
const redPixels = () =>
  page.evaluate(() => {
    const canvas = document.querySelector<HTMLCanvasElement>(
      '[data-testid="whiteboard"] canvas.excalidraw__canvas.static',
    );
    const context = canvas?.getContext('2d');
    if (!canvas || !context || canvas.width === 0) return 0;
    const { data } = context.getImageData(0, 0, canvas.width, canvas.height);
    let count = 0;
    for (let i = 0; i < data.length; i += 4) {
      if (data[i] > 200 && data[i + 1] < 90 && data[i + 2] < 90) count += 1;
    }
    return count;
  });

describe('whiteboard in a note', () => {
  it(
    'draws a stored whiteboard from our own files, loading it only when needed',
    { timeout: 240_000 },
    async () => {
      await addNote(user, '白板', [
        { type: 'h1', children: [{ text: '设计草图' }] },
        { type: 'excalidraw', id: 'wb001', data: drawing, children: [{ text: '' }] },
        { type: 'p', children: [{ text: '' }] },
      ]);
      await addNote(user, '文字', [{ type: 'p', children: [{ text: '只有文字' }] }]);

      const foreign = await refuseForeignRequests();
      const whiteboardChunks: string[] = [];
      const fonts: { path: string; status: number }[] = [];
      page.on('request', (request) => {
        if (/\/WhiteboardCanvas-[^/]*\.js$/.test(new URL(request.url()).pathname)) {
          whiteboardChunks.push(request.url());
        }
      });
      page.on('response', (response) => {
        const path = new URL(response.url()).pathname;
        if (path.startsWith('/excalidraw/fonts/')) fonts.push({ path, status: response.status() });
      });

      await openSignedIn(page, service, user);
      await page.getByRole('button', { name: '笔记', exact: true }).click();
      await page.getByTestId('notes-sidebar').waitFor();
      await page.locator('[data-list="private"][title="文字"]').click();
      // The editor's chunk is large; a busy machine takes a while to load it.
      await page.getByText('只有文字').waitFor({ timeout: 90_000 });
      await page.waitForLoadState('networkidle');
      expect(whiteboardChunks).toEqual([]);

      await page.locator('[data-list="private"][title="白板"]').click();
      const box = page.getByTestId('whiteboard');
      await box.waitFor({ timeout: 60_000 });
      await expect.poll(redPixels, { timeout: 60_000 }).toBeGreaterThan(500);
      expect(whiteboardChunks).toHaveLength(1);

      // The text is drawn in the hand-drawn face, fetched from the interface itself.
      await expect
        .poll(() => fonts.filter((f) => f.path.startsWith('/excalidraw/fonts/Excalifont/')).length)
        .toBeGreaterThan(0);
      expect(fonts.filter((f) => f.status !== 200 && !f.path.includes('/Xiaolai/'))).toEqual([]);

      const size = await box.boundingBox();
      expect(size?.height).toBe(600);
      expect(size!.width).toBeLessThanOrEqual(600);

      await page.waitForLoadState('networkidle');
      expect(foreign).toEqual([]);
    },
  );
});
