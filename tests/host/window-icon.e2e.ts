import { execFile } from 'node:child_process';
import { promisify } from 'node:util';
import { afterAll, beforeAll, describe, expect, it } from 'vitest';
import { Host } from './host';
import { waitFor, type Session } from './webdriver';

// The window's icon is scaled off the main thread after start; the window manager must still
// get it, in the sizes task bars and switchers pick from.

const run = promisify(execFile);

/** The sizes in the window's _NET_WM_ICON property, e.g. "32x32"; none before it is set. */
async function iconSizes(): Promise<string[]> {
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

describe('window icon', () => {
  const host = new Host();
  let session: Session;

  beforeAll(async () => {
    await host.start();
    session = await host.open();
  });

  afterAll(async () => {
    await session?.close();
    await host.stop();
  });

  it('reaches the window manager in the usual small sizes, without the 512 px source', async () => {
    let sizes: string[] = [];
    await waitFor('the window icon', async () => (sizes = await iconSizes()).length > 0);
    expect(sizes).toEqual(['16x16', '24x24', '32x32', '48x48', '64x64', '128x128']);
  });
});
