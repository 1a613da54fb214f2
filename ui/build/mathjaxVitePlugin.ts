import { readdirSync, statSync } from 'node:fs';
import { createRequire } from 'node:module';
import { dirname, join, relative, sep } from 'node:path';
import {
  MATHJAX_BASE_PATH,
  MATHJAX_FONT_PATH,
  MATHJAX_SAFE_COMPONENT,
  MATHJAX_SCRIPT_PATH,
} from '../core/mathjaxPaths';
import { packageFilesPlugin, type CopiedFile } from './packageFilesPlugin';

// Serves (development) and emits (build) the interface's own copy of the math typesetter from
// the installed `mathjax` package: the combined script, the safe extension it loads at start,
// the CommonHTML fonts and the TeX extensions it may load on demand. Nothing is fetched from a content-delivery address.

const CONTENT_TYPES: Record<string, string> = {
  '.js': 'text/javascript; charset=utf-8',
  '.woff': 'font/woff',
};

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
export function mathjaxFiles(es5Folder: string): CopiedFile[] {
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

export default function mathjaxAssets() {
  return packageFilesPlugin(
    'tessaro-mathjax-assets',
    () => mathjaxFiles(es5Folder()),
    (file) => CONTENT_TYPES[file.slice(file.lastIndexOf('.'))] ?? 'application/octet-stream',
  );
}
