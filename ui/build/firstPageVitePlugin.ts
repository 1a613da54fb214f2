import type { HtmlTagDescriptor, Plugin, Rolldown } from 'vite';

// Lets the first page's files load beside the main script: the on-demand chunk of the page shown
// first (fetched otherwise only once the main script has run and rendered) and the font faces it
// draws (fetched otherwise only once its text has been laid out, that text painted first in a
// fallback face, then again when the face arrives).

const normalized = (path: string) => path.split('\\').join('/');

/**
 * A font preload link for each of `fonts` (the ends of the font files' source paths). Fails on a
 * name that matches no built file, so a renamed or dropped face cannot silently lose its preload.
 */
export function fontPreloads(
  bundle: Rolldown.OutputBundle,
  fonts: string[],
  base: string,
): HtmlTagDescriptor[] {
  const assets = Object.values(bundle).filter(
    (o): o is Rolldown.OutputAsset => o.type === 'asset',
  );
  return fonts.map((font) => {
    const asset = assets.find((a) =>
      a.originalFileNames.some((name) => normalized(name).endsWith(`/${font}`)),
    );
    if (!asset) throw new Error(`first page preloads: no file is built from ${font}`);
    return {
      tag: 'link',
      injectTo: 'head',
      attrs: {
        rel: 'preload',
        as: 'font',
        type: font.endsWith('.woff2') ? 'font/woff2' : 'font/woff',
        // Fonts are fetched in CORS mode; a preload made otherwise would not be used.
        crossorigin: true,
        href: `${base}${asset.fileName}`,
      },
    };
  });
}

/** The chunks `entry` loads before it runs: itself and everything it imports statically. */
function loadedWith(entry: Rolldown.OutputChunk, bundle: Rolldown.OutputBundle): Set<string> {
  const loaded = new Set<string>();
  const pending = [entry.fileName];
  while (pending.length > 0) {
    const name = pending.pop()!;
    if (loaded.has(name)) continue;
    loaded.add(name);
    const chunk = bundle[name];
    if (chunk?.type === 'chunk') pending.push(...chunk.imports);
  }
  return loaded;
}

/**
 * A module preload for the chunk built from `module` (a source path from the project root) and
 * each chunk it imports that the entry script does not bring already. Fails when no chunk is built
 * from that module.
 */
export function chunkPreloads(
  bundle: Rolldown.OutputBundle,
  module: string,
  base: string,
): HtmlTagDescriptor[] {
  const chunks = Object.values(bundle).filter(
    (o): o is Rolldown.OutputChunk => o.type === 'chunk',
  );
  const entry = chunks.find((c) => c.isEntry);
  if (!entry) throw new Error('first page preloads: the bundle has no entry chunk');
  const chunk = chunks.find(
    (c) => c.facadeModuleId !== null && normalized(c.facadeModuleId).endsWith(`/${module}`),
  );
  if (!chunk) throw new Error(`first page preloads: no chunk is built from ${module}`);
  const present = loadedWith(entry, bundle);
  return [...loadedWith(chunk, bundle)]
    .filter((name) => !present.has(name))
    .map((name) => ({
      tag: 'link',
      injectTo: 'head',
      attrs: { rel: 'modulepreload', crossorigin: true, href: `${base}${name}` },
    }));
}

/**
 * Adds to the built index.html (the development server has none) preloads of the chunk built
 * from `page` and of `fonts`.
 */
export default function firstPagePreloads(page: string, fonts: string[]): Plugin {
  let base = '/';
  return {
    name: 'tessaro-first-page-preloads',
    apply: 'build',
    configResolved(config) {
      base = config.base;
    },
    transformIndexHtml: {
      order: 'post',
      handler(_html, context) {
        if (!context.bundle) return [];
        return [
          ...chunkPreloads(context.bundle, page, base),
          ...fontPreloads(context.bundle, fonts, base),
        ];
      },
    },
  };
}
