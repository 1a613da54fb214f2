import { createReadStream, readdirSync, readFileSync, statSync } from 'node:fs';
import { createRequire } from 'node:module';
import { dirname, join, relative, sep } from 'node:path';
import type { Plugin } from 'vite';
import {
  MATHJAX_BASE_PATH,
  MATHJAX_FONT_PATH,
  MATHJAX_SAFE_COMPONENT,
  MATHJAX_SCRIPT_PATH,
} from '../core/mathjaxPaths';

// Serves (development) and emits (build) the interface's own copy of the math typesetter from
// the installed `mathjax` package: the combined script, the safe extension it loads at start,
// the CommonHTML fonts and the TeX extensions it may load on demand. Nothing is fetched from a content-delivery address.

const CONTENT_TYPES: Record<string, string> = {
  '.js': 'text/javascript; charset=utf-8',
  '.woff': 'font/woff',
};

interface Copied {
  /** Path in the served interface, beginning with "/". */
  servedPath: string;
  file: string;
}

function filesUnder(folder: string): string[] {
  return readdirSync(folder).flatMap((name) => {
    const path = join(folder, name);
    return statSync(path).isDirectory() ? filesUnder(path) : [path];
  });
}

function toUrlPath(path: string): string {
  return path.split(sep).join('/');
}

/** Every file of the typesetter that the interface serves, with where it is served. */
export function mathjaxFiles(es5Folder: string): Copied[] {
  const fonts = join(es5Folder, 'output/chtml/fonts/woff-v2');
  const extensions = join(es5Folder, 'input/tex/extensions');
  return [
    { servedPath: MATHJAX_SCRIPT_PATH, file: join(es5Folder, 'tex-mml-chtml.js') },
    {
      servedPath: `${MATHJAX_BASE_PATH}/${MATHJAX_SAFE_COMPONENT}.js`,
      file: join(es5Folder, `${MATHJAX_SAFE_COMPONENT}.js`),
    },
    ...filesUnder(fonts).map((file) => ({
      servedPath: `${MATHJAX_FONT_PATH}/${toUrlPath(relative(fonts, file))}`,
      file,
    })),
    ...filesUnder(extensions).map((file) => ({
      servedPath: `${MATHJAX_BASE_PATH}/input/tex/extensions/${toUrlPath(relative(extensions, file))}`,
      file,
    })),
  ];
}

function es5Folder(): string {
  const require = createRequire(import.meta.url);
  return join(dirname(require.resolve('mathjax/package.json')), 'es5');
}

export default function mathjaxAssets(): Plugin {
  let files: Copied[] = [];
  return {
    name: 'tessaro-mathjax-assets',
    buildStart() {
      files = mathjaxFiles(es5Folder());
    },
    configureServer(server) {
      const byPath = new Map(mathjaxFiles(es5Folder()).map((f) => [f.servedPath, f.file]));
      server.middlewares.use((req, res, next) => {
        const path = (req.url ?? '').split('?')[0];
        const file = byPath.get(path);
        if (!file) return next();
        const ext = file.slice(file.lastIndexOf('.'));
        res.setHeader('Content-Type', CONTENT_TYPES[ext] ?? 'application/octet-stream');
        createReadStream(file).pipe(res);
      });
    },
    generateBundle() {
      for (const { servedPath, file } of files) {
        this.emitFile({ type: 'asset', fileName: servedPath.slice(1), source: readFileSync(file) });
      }
    },
  };
}
