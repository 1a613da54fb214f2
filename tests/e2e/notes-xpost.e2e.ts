import type { Page } from 'playwright-core';
import { beforeEach, describe, expect, it } from 'vitest';
import type { Browser } from './support/browser';
import { openSignedIn, type ChatUser } from './support/chatSetup';
import { addNote } from './support/seed';
import type { RunningService } from './support/service';
import { userSession } from './support/userSession';

// A post of X in a note is shown in a sandboxed frame of X's embed page and nothing of X runs in
// our page. X's page is played here by a stand-in that reports a height as the real one does.

const session = userSession(13900000900);
let service: RunningService, browser: Browser, page: Page, user: ChatUser;
beforeEach(() => {
  ({ service, browser, page, user } = session);
});

const LOCAL_HOSTS = new Set(['127.0.0.1', 'localhost', '[::1]']);

/** The embed page's stand-in: it reports the height given by the post id (0: no such post). */
const embedPage = (height: number) => `<!doctype html><body><script>
  parent.postMessage({ 'twttr.embed': { id: 'twitter-widget-0', method: 'twttr.private.resize',
    params: [{ height: ${height}, width: 550 }] } }, '*');
</script></body>`;

describe('X posts in a note', () => {
  it(
    'show in a sandboxed frame of the embed page, sized by what it reports',
    { timeout: 240_000 },
    async () => {
      await addNote(user, '推文', [
        {
          type: 'media_embed',
          url: 'https://x.com/someone/status/420',
          children: [{ text: '' }],
        },
        { type: 'media_embed', url: 'https://twitter.com/a/status/0', children: [{ text: '' }] },
        { type: 'p', children: [{ text: '结尾' }] },
      ]);

      const foreign: { url: string; kind: string; top: boolean }[] = [];
      await browser.context.route('**/*', (route) => {
        const request = route.request();
        const url = new URL(request.url());
        if (LOCAL_HOSTS.has(url.hostname)) return route.continue();
        foreign.push({
          url: url.href,
          kind: request.resourceType(),
          top: request.frame() === page.mainFrame(),
        });
        if (url.origin === 'https://platform.twitter.com' && url.pathname === '/embed/Tweet.html') {
          const id = Number(url.searchParams.get('id'));
          return route.fulfill({ contentType: 'text/html', body: embedPage(id) });
        }
        return route.abort('blockedbyclient');
      });

      await openSignedIn(page, service, user);
      await page.getByRole('button', { name: '笔记', exact: true }).click();
      await page.locator('[data-list="private"][title="推文"]').click();
      // The editor's chunk is large; a busy machine takes a while to load it.
      await page.getByText('结尾').waitFor({ timeout: 90_000 });

      const shown = page.locator('[data-post-id="420"] iframe');
      await expect
        .poll(async () => (await shown.boundingBox())?.height, { timeout: 20_000 })
        .toBe(420);
      expect(await shown.getAttribute('sandbox')).toBe(
        'allow-scripts allow-same-origin allow-popups allow-popups-to-escape-sandbox',
      );
      const width = (await page.locator('[data-post-id="420"]').boundingBox())!.width;
      expect(width).toBeGreaterThanOrEqual(300);
      expect(width).toBeLessThanOrEqual(550);

      const missing = page.locator('[data-post-id="0"]');
      await expect
        .poll(() => missing.innerText(), { timeout: 20_000 })
        .toContain('Tweet not found');
      expect(await missing.innerText()).toContain('The embedded tweet could not be found…');

      // The only things fetched from X are the two embed pages, each inside its own frame.
      await page.waitForTimeout(3000);
      expect(foreign).toEqual([
        {
          url: 'https://platform.twitter.com/embed/Tweet.html?id=420&dnt=true',
          kind: 'document',
          top: false,
        },
        {
          url: 'https://platform.twitter.com/embed/Tweet.html?id=0&dnt=true',
          kind: 'document',
          top: false,
        },
      ]);
    },
  );
});
