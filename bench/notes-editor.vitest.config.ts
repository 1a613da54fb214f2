import { defineConfig } from 'vitest/config';

// Runs the notes editor benchmark (figures, not a test) in Node with Chromium.
export default defineConfig({
  test: {
    environment: 'node',
    include: ['bench/notes-editor.bench-run.ts'],
    testTimeout: 1_800_000,
    hookTimeout: 600_000,
  },
});
