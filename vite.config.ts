import { defineConfig } from 'vite';
import react from '@vitejs/plugin-react';
import tailwindcss from '@tailwindcss/vite';
import mathjaxAssets from './ui/build/mathjaxVitePlugin';
import whiteboardFonts from './ui/build/whiteboardFontsVitePlugin';

// The interface lives in ui/; its build output in dist/ is compiled into the host.
export default defineConfig({
  root: 'ui',
  publicDir: 'public',
  plugins: [react(), tailwindcss(), mathjaxAssets(), whiteboardFonts()],
  build: { outDir: '../dist', emptyOutDir: true },
});
