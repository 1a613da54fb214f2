import { defineConfig } from 'vitest/config';

// Browser end-to-end: the built interface in Debian's Chromium against the real service.
export default defineConfig({
  test: {
    environment: 'node',
    include: ['tests/e2e/**/*.e2e.ts'],
    fileParallelism: false,
    testTimeout: 60_000,
    hookTimeout: 60_000,
    // A page's answer to a click can take seconds on a loaded machine; a poll that never
    // succeeds still fails, only later.
    expect: { poll: { timeout: 10_000 } },
  },
});
