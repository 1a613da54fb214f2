import { defineConfig } from 'vitest/config';

// Runs the chat interface benchmark (figures, not a test) in Node with Chromium.
export default defineConfig({
  test: {
    environment: 'node',
    include: ['bench/chat-ui.bench-run.ts'],
    testTimeout: 1_800_000,
    hookTimeout: 600_000,
  },
});
