import { defineConfig } from 'vite';
import react from '@vitejs/plugin-react';
import tailwindcss from '@tailwindcss/vite';
import firstPagePreloads from './ui/build/firstPageVitePlugin';
import mathjaxAssets from './ui/build/mathjaxVitePlugin';
import whiteboardFonts from './ui/build/whiteboardFontsVitePlugin';

// The interface lives in ui/; its build output in dist/ is compiled into the host.
export default defineConfig({
  root: 'ui',
  publicDir: 'public',
  plugins: [
    react(),
    tailwindcss(),
    mathjaxAssets(),
    whiteboardFonts(),
    // Every start shows the login page (a stored sign-in leaves it at once): its chunk loads
    // beside the main script, and so do the faces of the weights its text is set at (each
    // weight's face is fetched even for Chinese text: the line is measured in it).
    firstPagePreloads('ui/account/LoginPage.tsx', [
      'inter-latin-400-normal.woff2',
      'inter-latin-600-normal.woff2',
      'inter-latin-700-normal.woff2',
    ]),
  ],
  build: { outDir: '../dist', emptyOutDir: true },
});
