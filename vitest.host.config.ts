import { defineConfig } from 'vitest/config';

// Host end-to-end: the real desktop program driven by WebKitWebDriver under a virtual display.
export default defineConfig({
  test: {
    environment: 'node',
    include: ['tests/host/**/*.e2e.ts'],
    fileParallelism: false,
    testTimeout: 120_000,
    hookTimeout: 120_000,
  },
});
