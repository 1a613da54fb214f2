import { describe, expect, it } from 'vitest';
import { serviceAndBrowserPerTest, storeSignIn } from './support/session';
import { signInByApi } from './support/signIn';

// The frame in a real browser: the search shortcut and its marks, and the theme class.

const session = serviceAndBrowserPerTest();

/** Opens "/" as a user signed in before, with `theme` stored when given. */
async function openSignedIn(theme?: string) {
  const phone = '13800000077';
  await storeSignIn(
    session.browser.context,
    phone,
    await signInByApi(session.service, phone),
    theme,
  );
  await session.browser.page.goto(`${session.service.base}/`);
  await session.browser.page.locator('.main-layout').waitFor();
  return session.browser.page;
}

describe('global search in the browser', () => {
  it('Control+F opens the box focused, typing marks the content, Control+F closes it', async () => {
    const page = await openSignedIn();
    await page.getByRole('button', { name: '笔记', exact: true }).click();
    await page.getByText('请从左侧选择一个文档或创建一个新文档。').waitFor();

    await page.keyboard.press('Control+f');
    const field = page.getByPlaceholder('全局搜索...');
    await field.waitFor();
    await expect.poll(() => field.evaluate((el) => el === document.activeElement)).toBe(true);

    await page.keyboard.type('文档 清');
    const marks = page.locator('.layout mark.highlight');
    await expect.poll(() => marks.allTextContents()).toEqual(['清', '文档', '文档']);
    // The marks are yellow.
    expect(await marks.first().evaluate((m) => getComputedStyle(m).backgroundColor)).toBe(
      'rgb(255, 255, 0)',
    );

    await page.keyboard.press('Control+f');
    await field.waitFor({ state: 'detached' });
    expect(await marks.allTextContents()).toEqual(['文档', '文档']);

    await page.keyboard.press('Control+f');
    await expect.poll(() => field.inputValue()).toBe('文档 清');
    await page.getByRole('button', { name: '清除' }).click();
    await expect.poll(() => marks.count()).toBe(0);
    expect(
      await page
        .getByTestId('document-area')
        .evaluate((el) => el.querySelector('p')!.childNodes.length),
    ).toBe(1);
  });
});

describe('theme in the browser', () => {
  const paletteOf = () =>
    session.browser.page.evaluate(() => ({
      classes: document.documentElement.className,
      background: getComputedStyle(document.documentElement)
        .getPropertyValue('--background')
        .trim(),
      brand: getComputedStyle(document.documentElement).getPropertyValue('--brand').trim(),
    }));

  it('"dark" in local storage draws the dark palette', async () => {
    const page = await openSignedIn('dark');
    expect(await paletteOf()).toEqual({
      classes: 'dark',
      background: '240 10% 3.9%',
      brand: '213.3 93.9% 67.8%',
    });
    await page.getByRole('button', { name: '笔记', exact: true }).click();
    expect(
      await page
        .getByTestId('document-area')
        .evaluate((el) => getComputedStyle(el).backgroundColor),
    ).toBe('rgb(9, 9, 11)');
  });

  it('without a stored theme the root carries "light" and the light palette', async () => {
    const page = await openSignedIn();
    expect(await paletteOf()).toEqual({
      classes: 'light',
      background: '0 0% 100%',
      brand: '217.2 91.2% 59.8%',
    });
    await page.getByRole('button', { name: '笔记', exact: true }).click();
    expect(
      await page
        .getByTestId('document-area')
        .evaluate((el) => getComputedStyle(el).backgroundColor),
    ).toBe('rgb(255, 255, 255)');
  });
});
