import { describe, expect, it } from 'vitest';
import { countRequests } from './support/browser';
import { serviceAndBrowserPerTest, storeSignIn } from './support/session';
import { signInByApi } from './support/signIn';

const MODEL_LIST = '/api/vip/lumo_chat/get_model_list';
const PROVIDER_LIST = '/api/vip/lumo_chat/get_provider_list';

const session = serviceAndBrowserPerTest();

const pathname = () => session.browser.page.evaluate(() => location.pathname);

describe('start-up in the browser', () => {
  it('with empty storage stays on the login page', async () => {
    const { page } = session.browser;
    const counts = countRequests(page, [MODEL_LIST, PROVIDER_LIST]);
    await page.goto(`${session.service.base}/`);
    await page.getByPlaceholder('请输入手机号').waitFor();
    await page.waitForTimeout(1000);
    expect(await pathname()).toBe('/login');
    expect(await page.getByText('欢迎来到Tessaro').isVisible()).toBe(true);
    expect(counts).toEqual({ [MODEL_LIST]: 0, [PROVIDER_LIST]: 0 });
  });

  it('with a stored sign-in reaches "/" by itself and requests each list once', async () => {
    const phone = '13800000001';
    const signIn = await signInByApi(session.service, phone);
    const { token } = signIn;
    const { page, context } = session.browser;
    // Before the interface's scripts: the state a previous sign-in leaves behind.
    await storeSignIn(context, phone, signIn);
    const counts = countRequests(page, [MODEL_LIST, PROVIDER_LIST]);
    const sentAuth: (string | undefined)[] = [];
    page.on('request', (request) => {
      if (new URL(request.url()).pathname === MODEL_LIST) {
        sentAuth.push(request.headers()['authorization']);
      }
    });

    await page.goto(`${session.service.base}/`);
    await page.locator('.main-layout').waitFor();
    await page.waitForTimeout(1000);
    expect(await pathname()).toBe('/');
    expect(counts).toEqual({ [MODEL_LIST]: 1, [PROVIDER_LIST]: 1 });
    expect(sentAuth).toEqual([`Bearer ${token}`]);
  });
});
