import type { Page } from 'playwright-core';

/** The page's typesetter has loaded and finished its start-up; answers shown after it get typeset. */
export async function typesetterReady(page: Page) {
  await page.waitForFunction(
    () => Boolean((window as unknown as { MathJax?: { version?: string } }).MathJax?.version),
    null,
    { timeout: 90_000 },
  );
  await page.evaluate(
    () =>
      (window as unknown as { MathJax: { startup: { promise: Promise<void> } } }).MathJax.startup
        .promise,
  );
}
