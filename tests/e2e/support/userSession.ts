import type { Page } from 'playwright-core';
import { afterAll, afterEach, beforeAll, beforeEach } from 'vitest';
import { launchBrowser, type Browser } from './browser';
import { addFakeModel, chatUser, type ChatUser } from './chatSetup';
import { startFakeVendor, type FakeVendor, type FakeVendorOptions } from './fakeVendor';
import { startService, type RunningService } from './service';

/** What a test works with; filled in by the hooks below. */
export interface UserSession {
  service: RunningService;
  browser: Browser;
  page: Page;
  user: ChatUser;
}

export interface VendorSession extends UserSession {
  vendor: FakeVendor;
}

/**
 * One service for the file, and for each test a fresh browser and a new user (phones counted
 * from `firstPhone`, so files never share an account).
 */
export function userSession(firstPhone: number): UserSession {
  const session = {} as UserSession;
  let phone = firstPhone;
  beforeAll(async () => {
    session.service = await startService();
  });
  afterAll(async () => {
    await session.service?.stop();
  });
  beforeEach(async () => {
    session.browser = await launchBrowser();
    session.page = session.browser.page;
    session.user = await chatUser(session.service, String(phone++));
  });
  afterEach(async () => {
    await session.browser?.close();
  });
  return session;
}

/**
 * As `userSession`, with one fake vendor for the file (started with `options`, answering
 * `scripts`) and, unless `model` is false, its model added for each test's user.
 */
export function vendorSession(
  firstPhone: number,
  {
    model = true,
    scripts = [],
    ...options
  }: FakeVendorOptions & { model?: boolean; scripts?: FakeVendor['scripts'] } = {},
): VendorSession {
  const session = userSession(firstPhone) as VendorSession;
  // Hooks run in the order they are registered: the service and the user exist first.
  beforeAll(async () => {
    session.vendor = await startFakeVendor(options);
    session.vendor.scripts.push(...scripts);
  });
  afterAll(async () => {
    await session.vendor?.close();
  });
  if (model) {
    beforeEach(async () => {
      await addFakeModel(session.user, session.vendor);
    });
  }
  return session;
}
