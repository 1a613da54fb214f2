import type { Page } from 'playwright-core';
import type { FakeVendor } from './fakeVendor';
import type { RunningService } from './service';
import { signInByApi, type SignIn } from './signIn';

// Set-up for the chat tests over the service's own paths: a signed-in user with a provider
// that points at the fake vendor and one model on it.

const DEVICE_ID = 'e2e';
export const MODEL_LABEL = '假模型';

export interface ChatUser {
  phone: string;
  signIn: SignIn;
  /** POSTs to a service path as this user and returns the envelope. */
  api(path: string, body?: unknown): Promise<Record<string, unknown>>;
}

export async function chatUser(service: RunningService, phone: string): Promise<ChatUser> {
  const signIn = await signInByApi(service, phone);
  const api = async (path: string, body: unknown = {}) => {
    const response = await fetch(service.base + path, {
      method: 'POST',
      headers: {
        'Content-Type': 'application/json',
        Authorization: `Bearer ${signIn.token}`,
        deviceid: DEVICE_ID,
        tel: phone,
      },
      body: JSON.stringify(body),
    });
    return (await response.json()) as Record<string, unknown>;
  };
  return { phone, signIn, api };
}

async function ok(reply: Promise<Record<string, unknown>>, what: string) {
  const envelope = await reply;
  if (envelope.Status !== 200) throw new Error(`${what} refused: ${JSON.stringify(envelope)}`);
  return envelope;
}

/** A provider on the fake vendor and one model ("假模型") reached through it. */
export async function addFakeModel(user: ChatUser, vendor: FakeVendor): Promise<void> {
  await ok(
    user.api('/api/vip/lumo_chat/create_provider', {
      provider: 'fake-vendor',
      provider_name: 'Fake Vendor',
      key: 'sk-e2e-0123456789',
      baseurl: vendor.baseUrl,
      IsContentArray: 1,
    }),
    'create_provider',
  );
  await ok(
    user.api('/api/vip/lumo_chat/create_model', {
      model_label: MODEL_LABEL,
      model_value: 'fake-1',
      model_type: 'openai',
      model_provider: 'fake-vendor',
    }),
    'create_model',
  );
}

/**
 * Opens the interface already signed in as `user`. The sign-in is stored before the first
 * document loads, so no half-loaded page is navigated away from.
 */
export async function openSignedIn(page: Page, service: RunningService, user: ChatUser) {
  await page.addInitScript(
    ({ token, tel, deviceid, userInfo }) => {
      localStorage.setItem('token', token);
      localStorage.setItem('deviceid', deviceid);
      localStorage.setItem('tel', tel);
      localStorage.setItem('userInfo', JSON.stringify(userInfo));
    },
    {
      token: user.signIn.token,
      tel: user.phone,
      deviceid: DEVICE_ID,
      userInfo: { ...user.signIn.reply, Phone: user.phone, deviceid: DEVICE_ID },
    },
  );
  await page.goto(`${service.base}/`);
  await page.getByTestId('chat-sidebar').waitFor();
}
