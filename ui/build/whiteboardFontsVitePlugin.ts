import { readdirSync } from 'node:fs';
import { createRequire } from 'node:module';
import { dirname, join } from 'node:path';
import type { Plugin } from 'vite';
import {
  WHITEBOARD_ASSET_PATH,
  WHITEBOARD_FONT_FAMILIES,
} from '../notes/editor/whiteboard/assetPaths';
import { packageFilesPlugin, type CopiedFile } from './packageFilesPlugin';

// Serves (development) and emits (build) the drawing component's fonts from the installed
// package, so a whiteboard's text is drawn from the interface's own files. The component would
// otherwise fall back to a content-delivery address for any font file it cannot load; the build
// points that fallback at our own path too, so nothing is ever fetched from the network.

/** The fonts of the families we ship, with where each is served. */
export function whiteboardFontFiles(fontsFolder: string): CopiedFile[] {
  return WHITEBOARD_FONT_FAMILIES.flatMap((family) =>
    readdirSync(join(fontsFolder, family))
      .filter((name) => name.endsWith('.woff2'))
      .map((name) => ({
        servedPath: `${WHITEBOARD_ASSET_PATH}/fonts/${family}/${name}`,
        file: join(fontsFolder, family, name),
      })),
  );
}

function fontsFolder(): string {
  const require = createRequire(import.meta.url);
  const entry = require.resolve('@excalidraw/excalidraw');
  return join(dirname(entry), 'fonts');
}

/**
 * The component's built-in fallback base: the static field ASSETS_FALLBACK_URL, set to a
 * template literal (with a nested one for the package name) naming esm.sh.
 */
const FALLBACK_BASE = /(["']ASSETS_FALLBACK_URL["'],\s*)`https:\/\/esm\.sh\/[\s\S]*?\/dist\/prod\/`/;

/** Replaces the network fallback with our own asset base; null when the code has none. */
export function withLocalFallback(code: string): string | null {
  if (!code.includes('ASSETS_FALLBACK_URL')) return null;
  if (!FALLBACK_BASE.test(code)) {
    throw new Error(
      'whiteboard fonts: the drawing component no longer names its fallback font address the ' +
        'way this build expects; check that it still cannot fetch fonts from the network',
    );
  }
  const local = `new URL(${JSON.stringify(`${WHITEBOARD_ASSET_PATH}/`)}, location.href).href`;
  return code.replace(FALLBACK_BASE, (_all, field: string) => field + local);
}

export default function whiteboardFonts(): Plugin {
  return {
    ...packageFilesPlugin(
      'tessaro-whiteboard-fonts',
      () => whiteboardFontFiles(fontsFolder()),
      () => 'font/woff2',
    ),
    transform(code, id) {
      return id.includes('@excalidraw/excalidraw') ? withLocalFallback(code) : null;
    },
  };
}
