import { createReadStream, readFileSync } from 'node:fs';
import type { Plugin } from 'vite';

// Files of an installed package that the interface serves as its own: answered by the
// development server, emitted into the build.

export interface CopiedFile {
  /** Path in the served interface, beginning with "/". */
  servedPath: string;
  file: string;
}

/**
 * A build step serving `listFiles()` under their served paths. The list is read when the
 * development server or the build starts, so it follows the installed package.
 */
export function packageFilesPlugin(
  name: string,
  listFiles: () => CopiedFile[],
  contentType: (file: string) => string,
): Plugin {
  let files: CopiedFile[] = [];
  return {
    name,
    buildStart() {
      files = listFiles();
    },
    configureServer(server) {
      const byPath = new Map(listFiles().map((f) => [f.servedPath, f.file]));
      server.middlewares.use((req, res, next) => {
        const file = byPath.get((req.url ?? '').split('?')[0]);
        if (!file) return next();
        res.setHeader('Content-Type', contentType(file));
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
