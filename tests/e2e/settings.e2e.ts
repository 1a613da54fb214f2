import { afterEach, beforeEach, describe, expect, it } from 'vitest';
import type { Page } from 'playwright-core';
import { launchBrowser, type Browser } from './support/browser';
import { startService, type RunningService } from './support/service';
import { signInByApi } from './support/signIn';

// The settings section against the real service: profile edits reach the chat sidebar, a
// provider and a model made here reach the chat model picker, sign-out ends the sign-in.

const KEYS = ['userInfo', 'token', 'deviceid', 'tel'];
// A 1 × 1 PNG.
const PNG = Buffer.from(
  'iVBORw0KGgoAAAANSUhEUgAAAAEAAAABCAYAAAAfFcSJAAAADUlEQVR42mP8z8BQDwAEhQGAhKmMIQAAAABJRU5ErkJggg==',
  'base64',
);

let service: RunningService;
let browser: Browser;
let page: Page;

/** Starts signed in as `phone`, the way a previous sign-in leaves local storage. */
async function openSignedIn(phone: string) {
  const { token, reply } = await signInByApi(service, phone);
  await page.goto(`${service.base}/login`);
  await page.evaluate(
    ({ token, record, phone }) => {
      localStorage.setItem('userInfo', record);
      localStorage.setItem('token', token);
      localStorage.setItem('deviceid', 'e2e');
      localStorage.setItem('tel', phone);
    },
    { token, record: JSON.stringify({ ...reply, Phone: phone, deviceid: 'e2e' }), phone },
  );
  await page.goto(`${service.base}/`);
  await page.locator('.main-layout').waitFor();
}

const rail = (label: string) => page.locator(`button[aria-label="${label}"]`).click();

async function openSettings(tab: 'profileTab' | 'modelConfigTab' | 'providerConfigTab') {
  await rail('设置');
  await page.locator(`#${tab}`).click();
}

/** Opens the chat model picker and returns the labels it offers, then closes it. */
async function pickerLabels(): Promise<string[]> {
  await rail('AI对话');
  await page.locator('.model-button').click();
  const picker = page.getByRole('dialog', { name: '选择模型' });
  await picker.waitFor();
  await picker.getByText('加载模型中...').waitFor({ state: 'detached' });
  const labels = await picker.locator('section button').allTextContents();
  await picker.getByRole('button', { name: '关闭' }).click();
  return labels.map((l) => l.trim());
}

beforeEach(async () => {
  service = await startService();
  browser = await launchBrowser();
  page = browser.page;
  // The configuration pages ask through the browser's own confirmation box.
  page.on('dialog', (dialog) => void dialog.accept());
});
afterEach(async () => {
  await browser?.close();
  await service?.stop();
});

describe('settings', () => {
  it('edits name, e-mail and avatar, and the chat sidebar header shows them', async () => {
    await openSignedIn('13800000011');
    await openSettings('profileTab');
    await page.getByRole('button', { name: '编辑', exact: true }).click();
    await page.getByLabel('名称').fill('测试用户');
    await page.getByLabel('电子邮件').fill('tester@example.com');
    await page.locator('#avatar-upload').setInputFiles({
      name: 'me.png',
      mimeType: 'image/png',
      buffer: PNG,
    });
    const dataUrl = `data:image/png;base64,${PNG.toString('base64')}`;
    await expect.poll(() => page.getByAltText('头像预览').getAttribute('src')).toBe(dataUrl);
    await page.getByRole('button', { name: '保存' }).click();
    await page.getByText('个人资料已更新').waitFor();

    const summary = page.getByTestId('profile-summary');
    await summary.getByRole('heading', { name: '测试用户' }).waitFor();
    await summary.getByText('tester@example.com').waitFor();
    await expect.poll(() => summary.getByAltText('你的头像').getAttribute('src')).toBe(dataUrl);

    await rail('AI对话');
    await page.getByText('测试用户 的对话').waitFor();
    expect(await page.getByAltText('你的头像').first().getAttribute('src')).toBe(dataUrl);

    // Stored on the service: a fresh document asks for the profile and shows the same.
    await page.reload();
    await openSettings('profileTab');
    await page.getByTestId('profile-summary').getByText('tester@example.com').waitFor();
    await page.getByRole('heading', { name: '测试用户' }).waitFor();
  });

  it('adds a provider and a model on it; disabling the model takes it out of the chat picker', async () => {
    await openSignedIn('13800000012');
    await openSettings('providerConfigTab');
    await page.getByRole('button', { name: '添加提供商' }).first().click();
    const providerForm = page.getByRole('dialog', { name: '添加新提供商' });
    await providerForm.getByLabel('展示名称 *').fill('E2E Vendor');
    await providerForm.getByLabel('提供商标识 *').fill('e2e_vendor');
    await providerForm.getByLabel('API Key').fill('sk-e2e-1234567890');
    await providerForm.getByLabel('Base URL').fill('http://127.0.0.1:9/v1');
    await providerForm.getByRole('button', { name: '添加提供商' }).click();
    await page.getByText('提供商创建成功').waitFor();
    await providerForm.waitFor({ state: 'detached' });
    const card = page.getByTestId('provider-card').filter({ hasText: 'E2E Vendor' });
    await card.getByText('sk-e******7890').waitFor();

    await page.locator('#modelConfigTab').click();
    await page.getByTitle('添加新模型类型').click();
    const typeForm = page.getByRole('dialog', { name: '添加模型类型' });
    await typeForm.getByLabel('类型名称 *').fill('E2E Type');
    expect(await typeForm.getByLabel('类型值 *').inputValue()).toBe('e2e_type');
    await typeForm.getByRole('button', { name: '添加类型' }).click();
    await page.getByText('模型类型创建成功').waitFor();

    await page.getByRole('button', { name: '添加模型' }).first().click();
    const modelForm = page.getByRole('dialog', { name: '添加新模型' });
    await modelForm.getByLabel('模型名称 *').fill('E2E Model');
    await modelForm.getByLabel('模型值 *').fill('e2e-model-v1');
    await modelForm.getByLabel('模型类型 *').selectOption('e2e_type');
    await modelForm.getByLabel('提供商 *').selectOption('e2e_vendor');
    await modelForm.getByRole('button', { name: '添加模型' }).click();
    await page.getByText('模型创建成功').waitFor();
    const modelCard = page.getByTestId('model-card').filter({ hasText: 'E2E Model' });
    await modelCard.getByText('E2E Type').waitFor();

    expect(await pickerLabels()).toContain('E2E Model');

    await openSettings('modelConfigTab');
    const again = page.getByTestId('model-card').filter({ hasText: 'E2E Model' });
    await again.getByTitle('禁用模型').click();
    await page.getByText('模型禁用成功').waitFor();
    await again.getByText('已禁用').waitFor();
    await again.getByTitle('启用模型').waitFor();

    expect(await pickerLabels()).not.toContain('E2E Model');
  });

  it('signs out through the confirmation and lands on "/login" with the four keys gone', async () => {
    await openSignedIn('13800000013');
    await openSettings('profileTab');
    await page.getByRole('button', { name: '退出登录' }).click();
    const dialog = page.getByRole('dialog', { name: '确认退出' });
    await dialog.getByText('您确定要退出登录吗？').waitFor();
    // No new document: a marker on the window survives only an in-page navigation.
    await page.evaluate(() => ((window as unknown as { marker: number }).marker = 1));
    await dialog.getByRole('button', { name: '确认' }).click();
    await page.waitForURL(`${service.base}/login`);
    await page.getByPlaceholder('请输入手机号').waitFor();
    const left = await page.evaluate(
      (keys) => ({
        stored: keys.map((k) => localStorage.getItem(k)),
        marker: (window as unknown as { marker?: number }).marker,
      }),
      KEYS,
    );
    expect(left).toEqual({ stored: [null, null, null, null], marker: 1 });
  });
});
