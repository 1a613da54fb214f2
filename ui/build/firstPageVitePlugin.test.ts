import type { Rolldown } from 'vite';
import { describe, expect, it } from 'vitest';
import { chunkPreloads, fontPreloads } from './firstPageVitePlugin';

const asset = (fileName: string, source: string) =>
  ({ type: 'asset', fileName, originalFileNames: [source] }) as Rolldown.OutputAsset;

const files = '/p/node_modules/@fontsource/inter/files';
// A script, both formats of the regular face, the bold face, and a face of another family whose
// name ends like the regular one.
const bundle: Rolldown.OutputBundle = Object.fromEntries(
  [
    { type: 'chunk', fileName: 'assets/index-a.js' } as Rolldown.OutputChunk,
    asset('assets/inter-latin-400-normal-b.woff', `${files}/inter-latin-400-normal.woff`),
    asset('assets/inter-latin-400-normal-c.woff2', `${files}/inter-latin-400-normal.woff2`),
    asset('assets/inter-latin-700-normal-d.woff2', `${files}/inter-latin-700-normal.woff2`),
    asset('assets/x-inter-latin-400-normal-e.woff2', '/p/x/x-inter-latin-400-normal.woff2'),
  ].map((output) => [output.fileName, output]),
);

describe('the first page font preloads', () => {
  it('links each named face by its built name under the base, in the order named', () => {
    const tags = fontPreloads(
      bundle,
      ['inter-latin-700-normal.woff2', 'inter-latin-400-normal.woff2', 'inter-latin-400-normal.woff'],
      '/app/',
    );
    expect(tags.map((t) => [t.tag, t.injectTo, t.attrs])).toEqual([
      ['link', 'head', { rel: 'preload', as: 'font', type: 'font/woff2', crossorigin: true, href: '/app/assets/inter-latin-700-normal-d.woff2' }],
      ['link', 'head', { rel: 'preload', as: 'font', type: 'font/woff2', crossorigin: true, href: '/app/assets/inter-latin-400-normal-c.woff2' }],
      ['link', 'head', { rel: 'preload', as: 'font', type: 'font/woff', crossorigin: true, href: '/app/assets/inter-latin-400-normal-b.woff' }],
    ]);
  });

  it.each(['inter-latin-600-normal.woff2', 'latin-400-normal.woff2'])(
    'refuses to build when no file is built from %s',
    (font) => {
      expect(() => fontPreloads(bundle, [font], '/')).toThrow(`no file is built from ${font}`);
    },
  );
});

const chunk = (fileName: string, imports: string[], facadeModuleId: string | null, isEntry = false) =>
  ({ type: 'chunk', fileName, imports, facadeModuleId, isEntry }) as Rolldown.OutputChunk;

// The main script and a chunk it shares with the login page, the login page's chunk and one only
// it imports, and another page.
const pages: Rolldown.OutputBundle = Object.fromEntries(
  [
    chunk('assets/index-a.js', ['assets/shared-b.js'], '/p/ui/main.tsx', true),
    chunk('assets/shared-b.js', [], null),
    chunk('assets/LoginPage-c.js', ['assets/index-a.js', 'assets/phone-d.js'], '/p/ui/account/LoginPage.tsx'),
    chunk('assets/phone-d.js', ['assets/shared-b.js'], null),
    chunk('assets/ChatPage-e.js', ['assets/index-a.js'], '/p/ui/chat/ChatPage.tsx'),
  ].map((output) => [output.fileName, output]),
);

describe('the first page chunk preloads', () => {
  it('preloads the page chunk and what only it imports, not what the main script brings', () => {
    const tags = chunkPreloads(pages, 'ui/account/LoginPage.tsx', '/app/');
    expect(tags.map((t) => [t.tag, t.injectTo, t.attrs])).toEqual([
      ['link', 'head', { rel: 'modulepreload', crossorigin: true, href: '/app/assets/LoginPage-c.js' }],
      ['link', 'head', { rel: 'modulepreload', crossorigin: true, href: '/app/assets/phone-d.js' }],
    ]);
  });

  // A module whose path only ends like the one asked for is not it.
  it.each(['ui/account/Missing.tsx', 'Page.tsx'])('refuses to build without a chunk of %s', (module) => {
    expect(() => chunkPreloads(pages, module, '/')).toThrow(`no chunk is built from ${module}`);
  });

  it('refuses a bundle without an entry', () => {
    const entryless = { 'assets/x.js': chunk('assets/x.js', [], '/p/ui/x.ts') };
    expect(() => chunkPreloads(entryless, 'ui/x.ts', '/')).toThrow('no entry');
  });
});
