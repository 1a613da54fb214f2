import { defineConfig } from 'vitest/config';
import react from '@vitejs/plugin-react';

// Interface units: components and slices in jsdom.
export default defineConfig({
  plugins: [react()],
  test: {
    environment: 'jsdom',
    include: ['ui/**/*.test.{ts,tsx}'],
    setupFiles: ['ui/test/setup.ts'],
  },
});
