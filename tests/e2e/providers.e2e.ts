import { createServer, type Server } from 'node:http';
import type { AddressInfo } from 'node:net';
import type { Page } from 'playwright-core';
import { afterAll, beforeAll, beforeEach, describe, expect, it } from 'vitest';
import { openSignedIn, type ChatUser } from './support/chatSetup';
import type { RunningService } from './support/service';
import { userSession } from './support/userSession';

// The provider page against the real service: presets fill the address, the connection test
// reports through the service, and discovery adds a vendor's models to the chat model picker.
// The vendor is a tiny server here that lists two models for the right key.

const GOOD_KEY = 'sk-e2e-good-0123456789';
const LISTED = ['e2e-chat-model', 'text-embedding-e2e'];

const session = userSession(13900000300);
let service: RunningService, page: Page, user: ChatUser;
beforeEach(() => {
  ({ service, page, user } = session);
});

let vendor: Server;
let vendorBase: string;

beforeAll(async () => {
  vendor = createServer((request, response) => {
    if (request.method === 'GET' && request.url === '/v1/models') {
      if (request.headers.authorization !== `Bearer ${GOOD_KEY}`) {
        response.writeHead(401, { 'Content-Type': 'application/json' });
        response.end(JSON.stringify({ error: { message: 'Invalid API key' } }));
        return;
      }
      response.writeHead(200, { 'Content-Type': 'application/json' });
      response.end(
        JSON.stringify({ object: 'list', data: LISTED.map((id) => ({ id, object: 'model' })) }),
      );
      return;
    }
    response.writeHead(404, { 'Content-Type': 'text/html' });
    response.end('<html><body>not here</body></html>');
  });
  await new Promise<void>((resolve) => vendor.listen(0, '127.0.0.1', resolve));
  vendorBase = `http://127.0.0.1:${(vendor.address() as AddressInfo).port}/v1`;
});
afterAll(async () => {
  await new Promise((resolve) => vendor?.close(resolve));
});

async function openProviderPage() {
  await page.locator('button[aria-label="设置"]').click();
  await page.locator('#providerConfigTab').click();
}

describe('provider presets and the connection test', () => {
  it('a preset fills the base address; the test names a refused key and then the model count', async () => {
    await openSignedIn(page, service, user);
    await openProviderPage();
    await page.getByRole('button', { name: '添加提供商' }).first().click();
    const form = page.getByRole('dialog', { name: '添加新提供商' });
    const picker = form.getByLabel('快速填写');
    const deepseek = await picker.locator('option', { hasText: 'DeepSeek' }).getAttribute('value');
    await picker.selectOption(deepseek);
    expect(await form.getByLabel('Base URL').inputValue()).toBe('https://api.deepseek.com');
    expect(await form.getByLabel('提供商标识 *').inputValue()).toBe('deepseek');
    // The desktop-like service probes this machine; whatever runs here, the probe finishes.
    await expect
      .poll(() => form.getByTestId('local-detection').innerText())
      .toMatch(/本机检测到 \d+ 个模型服务/);

    await form.getByLabel('Base URL').fill(vendorBase);
    await form.getByLabel('API Key').fill('sk-wrong');
    await form.getByRole('button', { name: '测试连接' }).click();
    const result = form.getByTestId('connection-result');
    await expect.poll(() => result.innerText()).toContain('拒绝了 API 密钥');

    await form.getByLabel('API Key').fill(GOOD_KEY);
    await form.getByRole('button', { name: '测试连接' }).click();
    await expect.poll(() => result.innerText()).toBe('连接成功，该服务提供 2 个模型');

    await form.getByLabel('Base URL').fill(vendorBase.replace(/\/v1$/, ''));
    await form.getByRole('button', { name: '测试连接' }).click();
    await expect.poll(() => result.innerText()).toContain('不是 OpenAI 兼容的接口');
  });
});

describe('model discovery', () => {
  it('adds two listed models in one step and the chat model picker offers them', async () => {
    const created = await user.api('/api/vip/lumo_chat/create_provider', {
      provider: 'e2e-vendor',
      provider_name: 'E2E Vendor',
      key: GOOD_KEY,
      baseurl: vendorBase,
    });
    expect(created.Status).toBe(200);
    await openSignedIn(page, service, user);
    await openProviderPage();

    const card = page.getByTestId('provider-card').filter({ hasText: 'E2E Vendor' });
    await card.getByTitle('发现模型').click();
    const dialog = page.getByRole('dialog', { name: '发现模型 · E2E Vendor' });
    const rows = dialog.getByTestId('discovered-model');
    await expect.poll(() => rows.count()).toBe(2);
    expect(await dialog.getByLabel('text-embedding-e2e 的模型类型').inputValue()).toBe('embedding');
    await dialog.getByLabel('e2e-chat-model 的模型类型').selectOption('openai');
    await dialog.getByLabel('选择 text-embedding-e2e').check();
    await dialog.getByRole('button', { name: '添加所选模型（2）' }).click();
    await page.getByText('已添加 2 个模型').waitFor();
    await dialog.waitFor({ state: 'detached' });

    const listed = (await user.api('/api/vip/lumo_chat/get_model_list')).Models as Array<{
      model_label: string;
      model_value: string;
      model_provider: string;
    }>;
    expect(listed.map((m) => [m.model_label, m.model_value, m.model_provider])).toEqual([
      ['e2e-chat-model', 'e2e-chat-model', 'e2e-vendor'],
      ['text-embedding-e2e', 'text-embedding-e2e', 'e2e-vendor'],
    ]);

    await page.locator('button[aria-label="AI对话"]').click();
    await page.locator('.model-button').click();
    const picker = page.getByRole('dialog', { name: '选择模型' });
    await picker.waitFor();
    await picker.getByText('加载模型中...').waitFor({ state: 'detached' });
    const labels = (await picker.locator('section button').allTextContents()).map((l) => l.trim());
    expect(labels).toEqual(expect.arrayContaining(LISTED));
  });
});
