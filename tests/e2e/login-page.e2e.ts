import { describe, expect, it } from 'vitest';
import { serviceAndBrowserPerTest } from './support/session';

const session = serviceAndBrowserPerTest();

describe('the login page of a fresh start', () => {
  it('loads the main script, its styles, its own chunk and the three faces it draws, each once, and nothing else', async () => {
    const { page } = session.browser;
    const requested: string[] = [];
    page.on('request', (request) => {
      const path = new URL(request.url()).pathname;
      if (path.startsWith('/assets/')) requested.push(path.replace(/-[\w-]{8}(\.\w+)$/, '$1'));
    });
    await page.goto(`${session.service.base}/`);
    await page.getByPlaceholder('请输入手机号').waitFor();
    // The faces of the weights it sets: the title bold, the sign-in button semibold, the rest
    // regular.
    expect(
      await page.evaluate(async () => {
        await document.fonts.ready;
        return [...document.fonts]
          .filter((face) => face.status === 'loaded')
          .map((face) => `${face.family} ${face.weight}`)
          .sort();
      }),
    ).toEqual(['Inter 400', 'Inter 600', 'Inter 700']);
    await page.waitForTimeout(500);
    expect(requested.sort()).toEqual([
      '/assets/LoginPage.js',
      '/assets/index.css',
      '/assets/index.js',
      '/assets/inter-latin-400-normal.woff2',
      '/assets/inter-latin-600-normal.woff2',
      '/assets/inter-latin-700-normal.woff2',
    ]);
  });
});
