import { defineConfig } from 'vitest/config';

// Runs the notes editor's profiling script (a report, not a test) in Node with Chromium.
export default defineConfig({
  test: {
    environment: 'node',
    include: ['bench/notes-editor.profile-run.ts'],
    testTimeout: 1_800_000,
    hookTimeout: 600_000,
  },
});
