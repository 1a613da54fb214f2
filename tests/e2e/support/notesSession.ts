import type { Page } from 'playwright-core';
import { afterAll, afterEach, beforeAll, beforeEach } from 'vitest';
import { launchBrowser, type Browser } from './browser';
import { chatUser, type ChatUser } from './chatSetup';
import { startService, type RunningService } from './service';

/** What a test of the notes section works with; filled in by the hooks below. */
export interface NotesSession {
  service: RunningService;
  browser: Browser;
  page: Page;
  user: ChatUser;
}

/**
 * One service for the file, and for each test a fresh browser and a new signed-in user (phones
 * counted from `firstPhone`, so files never share an account).
 */
export function notesSession(firstPhone: number): NotesSession {
  const session = {} as NotesSession;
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
