import { afterEach, beforeEach } from 'vitest';
import type { BrowserContext } from 'playwright-core';
import { launchBrowser, type Browser } from './browser';
import { startService, type RunningService } from './service';
import type { SignIn } from './signIn';

export interface Session {
  readonly service: RunningService;
  readonly browser: Browser;
}

/**
 * Starts a fresh service and browser before each test of the file and stops both after it;
 * read them from the returned object inside a test.
 */
export function serviceAndBrowserPerTest(): Session {
  let service: RunningService | undefined;
  let browser: Browser | undefined;
  beforeEach(async () => {
    service = await startService();
    browser = await launchBrowser();
  });
  afterEach(async () => {
    await browser?.close();
    await service?.stop();
  });
  return {
    get service() {
      if (!service) throw new Error('the service runs only inside a test');
      return service;
    },
    get browser() {
      if (!browser) throw new Error('the browser runs only inside a test');
      return browser;
    },
  };
}

/**
 * Stores a sign-in before the interface's scripts run, as a previous session leaves it behind;
 * `theme` is stored too when given. Only the first load is seeded, so a reload sees what the
 * page itself kept.
 */
export async function storeSignIn(
  context: BrowserContext,
  phone: string,
  { token, reply }: SignIn,
  theme?: string,
): Promise<void> {
  const record = JSON.stringify({ ...reply, Phone: phone, deviceid: 'e2e' });
  await context.addInitScript(
    ({ token, record, phone, theme }) => {
      if (sessionStorage.getItem('seeded')) return;
      sessionStorage.setItem('seeded', '1');
      localStorage.setItem('userInfo', record);
      localStorage.setItem('token', token);
      localStorage.setItem('deviceid', 'e2e');
      localStorage.setItem('tel', phone);
      if (theme !== null) localStorage.setItem('theme', theme);
    },
    { token, record, phone, theme: theme ?? null },
  );
}
