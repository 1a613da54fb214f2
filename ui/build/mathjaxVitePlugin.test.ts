import { existsSync } from 'node:fs';
import { createRequire } from 'node:module';
import { dirname, join } from 'node:path';
import { describe, expect, it } from 'vitest';
import { mathJaxConfig } from '../core/MathJaxContext';
import { mathjaxFiles } from './mathjaxVitePlugin';

const es5 = join(dirname(createRequire(import.meta.url).resolve('mathjax/package.json')), 'es5');

describe('math typesetter configuration', () => {
  it('loads the safe extension from a file the interface serves, refusing unsafe links', () => {
    const config = mathJaxConfig();
    const served = new Map(mathjaxFiles(es5).map((f) => [f.servedPath, f.file]));
    // Components beyond the combined script are fetched from the served tree by name.
    const extra = config.loader.load.filter(
      (name) => !['input/tex', 'output/chtml'].includes(name),
    );
    expect(extra).toContain('ui/safe');
    for (const name of extra) {
      const file = served.get(`${config.loader.paths.mathjax}/${name}.js`);
      expect(file, name).toBeDefined();
      expect(existsSync(file!)).toBe(true);
    }
    expect(config.options.safeOptions.safeProtocols).toMatchObject({
      javascript: false,
      data: false,
      file: false,
    });
  });
});
