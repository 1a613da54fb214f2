import { readdirSync, readFileSync } from 'node:fs';
import { createRequire } from 'node:module';
import { dirname, join } from 'node:path';
import { parseAst } from 'vite';
import { describe, expect, it } from 'vitest';
import { whiteboardFontFiles, withLocalFallback } from './whiteboardFontsVitePlugin';

const fonts = join(
  dirname(createRequire(import.meta.url).resolve('@excalidraw/excalidraw')),
  'fonts',
);
// Development and production builds of the component, which name the fallback differently.
const builds = ['dev', 'prod'].map((kind) => join(fonts, '..', '..', kind));

describe('the whiteboard fonts step', () => {
  it('serves the shipped families under our own path, and not the Chinese face', () => {
    const files = whiteboardFontFiles(fonts);
    const paths = files.map((f) => f.servedPath);
    expect(paths).toContain('/excalidraw/fonts/Virgil/Virgil-Regular.woff2');
    expect(paths.some((p) => p.startsWith('/excalidraw/fonts/Excalifont/'))).toBe(true);
    expect(paths.some((p) => p.includes('Xiaolai'))).toBe(false);
    expect(paths.every((p) => p.endsWith('.woff2'))).toBe(true);
  });

  it.each(builds)('points the fallback of the installed component (%s) at our own path', (dir) => {
    const rewritten = readdirSync(dir)
      .filter((n) => n.endsWith('.js'))
      .map((name) => withLocalFallback(readFileSync(join(dir, name), 'utf8')))
      .filter((code): code is string => code !== null);
    expect(rewritten).toHaveLength(1);
    expect(rewritten[0]).not.toContain('esm.sh');
    expect(rewritten[0]).toMatch(
      /"ASSETS_FALLBACK_URL",\s*new URL\("\/excalidraw\/", location\.href\)\.href\)/,
    );
    // Still a module the bundler can read.
    expect(() => parseAst(rewritten[0])).not.toThrow();
  });

  it('refuses to build when the fallback cannot be found any more', () => {
    expect(() => withLocalFallback('x.ASSETS_FALLBACK_URL = "https://cdn.example/"')).toThrow(
      /fallback font address/,
    );
    expect(withLocalFallback('const unrelated = 1;')).toBeNull();
  });
});

