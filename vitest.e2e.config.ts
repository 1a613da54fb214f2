import { defineConfig } from 'vitest/config';

// Browser end-to-end: the built interface in Debian's Chromium against the real service.
export default defineConfig({
  test: {
    environment: 'node',
    include: ['tests/e2e/**/*.e2e.ts'],
    fileParallelism: false,
    testTimeout: 60_000,
    hookTimeout: 60_000,
  },
});
