import { execFile } from 'node:child_process';
import { promisify } from 'node:util';

const run = promisify(execFile);

/** The sizes in the _NET_WM_ICON property of the window titled "Tessaro", e.g. "32x32"; none before it is set. */
export async function windowIconSizes(): Promise<string[]> {
  let ids: string[];
  try {
    const { stdout } = await run('xdotool', ['search', '--name', '^Tessaro$']);
    ids = stdout.trim().split('\n').filter(Boolean);
  } catch {
    return []; // xdotool ends with an error while nothing matches
  }
  for (const id of ids) {
    const { stdout } = await run('xprop', ['-id', id, '_NET_WM_ICON'], {
      maxBuffer: 64 * 1024 * 1024,
    });
    const sizes = [...stdout.matchAll(/Icon \((\d+) x (\d+)\)/g)].map((m) => `${m[1]}x${m[2]}`);
    if (sizes.length > 0) return sizes;
  }
  return [];
}
