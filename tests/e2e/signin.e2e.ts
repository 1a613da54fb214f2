import { expect, it } from 'vitest';
import { countRequests } from './support/browser';
import { serviceAndBrowserPerTest } from './support/session';

const MODEL_LIST = '/api/vip/lumo_chat/get_model_list';
const PROVIDER_LIST = '/api/vip/lumo_chat/get_provider_list';

const session = serviceAndBrowserPerTest();

it('a full sign-in passes the captcha, takes the code from the log and reaches "/"', async () => {
  const phone = '13900000002';
  const { page } = session.browser;
  const counts = countRequests(page, [MODEL_LIST, PROVIDER_LIST]);
  await page.goto(`${session.service.base}/login`);

  await page.getByPlaceholder('请输入手机号').fill(phone);
  await page.getByRole('button', { name: '获取验证码' }).click();
  // The captcha solves its challenge in the page and sends the SMS request by itself.
  const code = await session.service.waitForCode(phone);
  await page.getByRole('button', { name: /倒计时 \d+s/ }).waitFor();
  await page.getByText('验证码已发送').waitFor();

  await page.getByPlaceholder('请输入验证码').fill(code);
  await page.getByRole('button', { name: '登录', exact: true }).click();
  await page.locator('.main-layout').waitFor();
  await page.waitForTimeout(1000);

  expect(await page.evaluate(() => location.pathname)).toBe('/');
  const stored = await page.evaluate(() => ({
    token: localStorage.getItem('token'),
    tel: localStorage.getItem('tel'),
    deviceid: localStorage.getItem('deviceid'),
    userInfo: JSON.parse(localStorage.getItem('userInfo') ?? 'null'),
  }));
  expect(stored.token).toBeTruthy();
  expect(stored.tel).toBe(phone);
  expect(stored.deviceid).toMatch(
    /^[0-9a-f]{8}-[0-9a-f]{4}-4[0-9a-f]{3}-[89ab][0-9a-f]{3}-[0-9a-f]{12}$/,
  );
  expect(stored.userInfo).toMatchObject({ Phone: phone, deviceid: stored.deviceid, Status: 200 });
  expect(counts).toEqual({ [MODEL_LIST]: 1, [PROVIDER_LIST]: 1 });
});
