import { afterEach, beforeEach, describe, expect, it } from 'vitest';
import { countRequests, launchBrowser, type Browser } from './support/browser';
import { startService, type RunningService } from './support/service';
import { signInByApi } from './support/signIn';

const MODEL_LIST = '/api/vip/lumo_chat/get_model_list';
const PROVIDER_LIST = '/api/vip/lumo_chat/get_provider_list';

let service: RunningService;
let browser: Browser;

beforeEach(async () => {
  service = await startService();
  browser = await launchBrowser();
});
afterEach(async () => {
  await browser?.close();
  await service?.stop();
});

const pathname = () => browser.page.evaluate(() => location.pathname);

describe('start-up in the browser', () => {
  it('with empty storage stays on the login page', async () => {
    const { page } = browser;
    const counts = countRequests(page, [MODEL_LIST, PROVIDER_LIST]);
    await page.goto(`${service.base}/`);
    await page.getByPlaceholder('请输入手机号').waitFor();
    await page.waitForTimeout(1000);
    expect(await pathname()).toBe('/login');
    expect(await page.getByText('欢迎来到Tessaro').isVisible()).toBe(true);
    expect(counts).toEqual({ [MODEL_LIST]: 0, [PROVIDER_LIST]: 0 });
  });

  it('with a stored sign-in reaches "/" by itself and requests each list once', async () => {
    const phone = '13800000001';
    const { token, reply } = await signInByApi(service, phone);
    const { page, context } = browser;
    const record = JSON.stringify({ ...reply, Phone: phone, deviceid: 'e2e' });
    // Before the interface's scripts: the state a previous sign-in leaves behind.
    await context.addInitScript(
      ({ token, record, phone }) => {
        if (sessionStorage.getItem('seeded')) return;
        sessionStorage.setItem('seeded', '1');
        localStorage.setItem('userInfo', record);
        localStorage.setItem('token', token);
        localStorage.setItem('deviceid', 'e2e');
        localStorage.setItem('tel', phone);
      },
      { token, record, phone },
    );
    const counts = countRequests(page, [MODEL_LIST, PROVIDER_LIST]);
    const sentAuth: (string | undefined)[] = [];
    page.on('request', (request) => {
      if (new URL(request.url()).pathname === MODEL_LIST) {
        sentAuth.push(request.headers()['authorization']);
      }
    });

    await page.goto(`${service.base}/`);
    await page.locator('.main-layout').waitFor();
    await page.waitForTimeout(1000);
    expect(await pathname()).toBe('/');
    expect(counts).toEqual({ [MODEL_LIST]: 1, [PROVIDER_LIST]: 1 });
    expect(sentAuth).toEqual([`Bearer ${token}`]);
  });
});
