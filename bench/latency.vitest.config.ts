import { defineConfig } from 'vitest/config';

// Runs the latency benchmarks (figures, not tests) in Node: Chromium against the standalone
// service, and the desktop program under the display the calling script provides.
export default defineConfig({
  test: {
    environment: 'node',
    include: ['bench/assistant-ui.bench-run.ts', 'bench/chat-answer.bench-run.ts'],
    fileParallelism: false,
    testTimeout: 1_800_000,
    hookTimeout: 600_000,
  },
});
