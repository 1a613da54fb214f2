import { spawn, type ChildProcess } from 'node:child_process';
import { existsSync, mkdtempSync, readFileSync, rmSync } from 'node:fs';
import { tmpdir } from 'node:os';
import { join, resolve } from 'node:path';

// Starts the standalone service on a loopback port of its own choosing, serving the built
// interface, with a throw-away data folder. TESSARO_SERVICE_BIN overrides the binary,
// TESSARO_UI_DIR the interface's build folder.

const root = resolve(import.meta.dirname, '../../..');

export interface RunningService {
  base: string;
  dataDir: string;
  /** Everything the service wrote to its standard error so far. */
  log(): string;
  /** The latest sign-in code logged for `phone`, waiting up to `timeoutMs` for one newer than `after`. */
  waitForCode(phone: string, after?: string, timeoutMs?: number): Promise<string>;
  stop(): Promise<void>;
}

function serviceBinary(): string {
  return process.env.TESSARO_SERVICE_BIN ?? join(root, 'build/service/tessaro-service');
}

/** The built interface the service serves; TESSARO_UI_DIR points at another build. */
function uiDir(): string {
  return process.env.TESSARO_UI_DIR ?? join(root, 'dist');
}

export async function startService(): Promise<RunningService> {
  const binary = serviceBinary();
  if (!existsSync(binary)) throw new Error(`no service binary at ${binary}`);
  if (!existsSync(join(uiDir(), 'index.html')))
    throw new Error('the interface is not built (dist/)');
  const dataDir = mkdtempSync(join(tmpdir(), 'tessaro-e2e-'));
  const child: ChildProcess = spawn(
    binary,
    ['--listen', '127.0.0.1:0', '--data', dataDir, '--ui', uiDir(), '--allow-private-vendors'],
    { stdio: ['ignore', 'ignore', 'pipe'] },
  );
  let stderr = '';
  child.stderr!.setEncoding('utf8');
  child.stderr!.on('data', (chunk: string) => (stderr += chunk));

  const base = await new Promise<string>((resolveBase, reject) => {
    const timer = setTimeout(() => reject(new Error(`service did not start:\n${stderr}`)), 15_000);
    const look = () => {
      // Standard error is unbuffered: the line arrives in pieces, so wait for its end.
      const match = /listening on (http:\/\/\S+)\r?\n/.exec(stderr);
      if (match) {
        clearTimeout(timer);
        child.stderr!.off('data', look);
        resolveBase(match[1]);
      }
    };
    child.stderr!.on('data', look);
    child.once('exit', (code) => {
      clearTimeout(timer);
      reject(new Error(`service exited with ${code}:\n${stderr}`));
    });
  });

  const logText = () => {
    const file = join(dataDir, 'service.log');
    return stderr + (existsSync(file) ? readFileSync(file, 'utf8') : '');
  };

  return {
    base,
    dataDir,
    log: () => stderr,
    async waitForCode(phone, after, timeoutMs = 15_000) {
      const pattern = new RegExp(`sms code for ${phone}: (\\d+)`, 'g');
      const deadline = Date.now() + timeoutMs;
      for (;;) {
        const codes = [...logText().matchAll(pattern)].map((m) => m[1]);
        const latest = codes[codes.length - 1];
        if (latest !== undefined && latest !== after) return latest;
        if (Date.now() > deadline) throw new Error(`no sign-in code for ${phone} in the log`);
        await new Promise((r) => setTimeout(r, 100));
      }
    },
    async stop() {
      if (child.exitCode === null && child.signalCode === null) {
        const exited = new Promise((r) => child.once('exit', r));
        child.kill('SIGTERM');
        const killer = setTimeout(() => child.kill('SIGKILL'), 5000);
        await exited;
        clearTimeout(killer);
      }
      rmSync(dataDir, { recursive: true, force: true });
    },
  };
}
