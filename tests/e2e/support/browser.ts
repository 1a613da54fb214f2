import { mkdtempSync, rmSync } from 'node:fs';
import { tmpdir } from 'node:os';
import { join } from 'node:path';
import { chromium, type BrowserContext, type Page } from 'playwright-core';

// Debian's Chromium, headless, with a fresh profile and nothing that reaches the network.
const FLAGS = [
  '--no-sandbox',
  '--disable-gpu',
  '--disable-quic',
  '--no-first-run',
  '--disable-background-networking',
  '--disable-component-update',
  '--disable-sync',
];

export interface Browser {
  context: BrowserContext;
  page: Page;
  close(): Promise<void>;
}

export async function launchBrowser(): Promise<Browser> {
  const profile = mkdtempSync(join(tmpdir(), 'tessaro-chromium-'));
  const context = await chromium.launchPersistentContext(profile, {
    executablePath: process.env.CHROMIUM_BIN ?? '/usr/bin/chromium',
    headless: true,
    args: ['--headless', ...FLAGS],
  });
  const page = context.pages()[0] ?? (await context.newPage());
  return {
    context,
    page,
    async close() {
      await context.close();
      rmSync(profile, { recursive: true, force: true });
    },
  };
}

/** Counts the requests whose path ends with each of `suffixes`. */
export function countRequests(page: Page, suffixes: string[]): Record<string, number> {
  const counts: Record<string, number> = Object.fromEntries(suffixes.map((s) => [s, 0]));
  page.on('request', (request) => {
    const path = new URL(request.url()).pathname;
    for (const suffix of suffixes) if (path.endsWith(suffix)) counts[suffix] += 1;
  });
  return counts;
}
