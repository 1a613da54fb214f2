// A small WebDriver client over fetch, enough to drive the desktop program through
// WebKitWebDriver: sessions, scripts, navigation and the window rectangle.
import { spawn, type ChildProcess } from 'node:child_process';
import { createServer } from 'node:net';
import { readdirSync, readFileSync } from 'node:fs';

async function freePort(): Promise<number> {
  return new Promise((resolve, reject) => {
    const server = createServer();
    server.once('error', reject);
    server.listen(0, '127.0.0.1', () => {
      const address = server.address();
      const port = typeof address === 'object' && address ? address.port : 0;
      server.close(() => resolve(port));
    });
  });
}

export async function waitFor<T>(
  what: string,
  probe: () => Promise<T | undefined | null | false>,
  timeoutMs = 15_000,
): Promise<T> {
  const deadline = Date.now() + timeoutMs;
  let lastError: unknown;
  while (Date.now() < deadline) {
    try {
      const value = await probe();
      if (value !== undefined && value !== null && value !== false) return value;
    } catch (error) {
      lastError = error;
    }
    await new Promise((r) => setTimeout(r, 100));
  }
  throw new Error(`timed out waiting for ${what}${lastError ? `: ${String(lastError)}` : ''}`);
}

class WebDriverError extends Error {
  constructor(
    readonly error: string,
    message: string,
  ) {
    super(`${error}: ${message}`);
  }
}

export class Driver {
  private output = '';

  private constructor(
    private readonly process: ChildProcess,
    readonly base: string,
  ) {}

  /** What the driver and the programs it started wrote to their error stream (the last 256 KB). */
  get log(): string {
    return this.output;
  }

  /** Starts WebKitWebDriver on a free loopback port with the given environment. */
  static async start(env: NodeJS.ProcessEnv): Promise<Driver> {
    const port = await freePort();
    const child = spawn('WebKitWebDriver', [`--port=${port}`, '--host=127.0.0.1'], {
      env,
      stdio: ['ignore', 'ignore', 'pipe'],
    });
    const driver = new Driver(child, `http://127.0.0.1:${port}`);
    child.stderr?.on('data', (chunk: Buffer) => {
      driver.output = (driver.output + chunk.toString('utf8')).slice(-256 * 1024);
    });
    await waitFor('WebKitWebDriver', async () => {
      const status = await driver.request('GET', '/status');
      return status?.ready !== undefined;
    });
    return driver;
  }

  get pid(): number {
    return this.process.pid ?? -1;
  }

  async request(method: string, path: string, body?: unknown): Promise<any> {
    const response = await fetch(this.base + path, {
      method,
      headers: body === undefined ? {} : { 'Content-Type': 'application/json' },
      body: body === undefined ? undefined : JSON.stringify(body),
      signal: AbortSignal.timeout(60_000),
    });
    const text = await response.text();
    const reply = text ? JSON.parse(text) : {};
    if (!response.ok) {
      throw new WebDriverError(
        reply.value?.error ?? `HTTP ${response.status}`,
        reply.value?.message ?? text,
      );
    }
    return reply.value;
  }

  async newSession(binary: string, args: string[] = []): Promise<Session> {
    const value = await this.request('POST', '/session', {
      capabilities: {
        alwaysMatch: { 'webkitgtk:browserOptions': { binary, args } },
      },
    });
    return new Session(this, value.sessionId);
  }

  async stop(): Promise<void> {
    if (this.process.exitCode !== null || this.process.signalCode !== null) return;
    const exited = new Promise((r) => this.process.once('exit', r));
    this.process.kill('SIGTERM');
    await Promise.race([exited, new Promise((r) => setTimeout(r, 3000))]);
    if (this.process.exitCode === null) this.process.kill('SIGKILL');
  }
}

export class Session {
  constructor(
    private readonly driver: Driver,
    readonly id: string,
  ) {}

  private call(method: string, path: string, body?: unknown) {
    return this.driver.request(method, `/session/${this.id}${path}`, body);
  }

  execute<T = any>(script: string, ...args: unknown[]): Promise<T> {
    return this.call('POST', '/execute/sync', { script, args });
  }

  /** Runs `body` as an async function; what it returns (or throws, as {error}) comes back. */
  async run<T = any>(body: string, ...args: unknown[]): Promise<T> {
    const script = `const done = arguments[arguments.length - 1];
      (async (...args) => { ${body} })(...Array.from(arguments).slice(0, -1)).then(
        (value) => done({ value }),
        (error) => done({ error: error instanceof Error ? error.message : String(error) }));`;
    const outcome = await this.call('POST', '/execute/async', { script, args });
    if (outcome && 'error' in outcome) throw new Error(outcome.error);
    return outcome?.value;
  }

  /** Calls a host operation through the page's bridge. */
  invoke<T = any>(name: string, args?: object): Promise<T> {
    return this.run('return window.__TESSARO__.invoke(args[0], args[1]);', name, args);
  }

  navigate(url: string): Promise<void> {
    return this.call('POST', '/url', { url });
  }

  url(): Promise<string> {
    return this.call('GET', '/url');
  }

  title(): Promise<string> {
    return this.call('GET', '/title');
  }

  /** Clicks the element matching a CSS selector the way a user would. */
  async click(selector: string): Promise<void> {
    const found = await this.call('POST', '/element', { using: 'css selector', value: selector });
    const element = found[Object.keys(found)[0]];
    await this.call('POST', `/element/${element}/click`, {});
  }

  /** Moves script execution into the page's `index`th frame, or back to the top with null. */
  async switchToFrame(index: number | null): Promise<void> {
    await this.call('POST', '/frame', { id: index });
  }

  async setPageLoadTimeout(ms: number): Promise<void> {
    await this.call('POST', '/timeouts', { pageLoad: ms });
  }

  /** What the web view shows, as PNG bytes. */
  async screenshot(): Promise<Buffer> {
    return Buffer.from(await this.call('GET', '/screenshot'), 'base64');
  }

  windowRect(): Promise<{ x: number; y: number; width: number; height: number }> {
    return this.call('GET', '/window/rect');
  }

  async setTimeouts(scriptMs: number): Promise<void> {
    await this.call('POST', '/timeouts', { script: scriptMs });
  }

  async close(): Promise<void> {
    try {
      await this.call('DELETE', '');
    } catch {
      // the program may already have ended
    }
  }
}

/** Processes whose parent is `parent`, with their executable paths. */
export function childProcesses(parent: number): { pid: number; exe: string }[] {
  const found: { pid: number; exe: string }[] = [];
  for (const entry of readdirSync('/proc')) {
    if (!/^\d+$/.test(entry)) continue;
    try {
      const stat = readFileSync(`/proc/${entry}/stat`, 'utf8');
      const fields = stat.slice(stat.lastIndexOf(')') + 2).split(' ');
      if (Number(fields[1]) !== parent) continue;
      const cmdline = readFileSync(`/proc/${entry}/cmdline`, 'utf8').split('\0')[0];
      found.push({ pid: Number(entry), exe: cmdline });
    } catch {
      // the process ended while we looked
    }
  }
  return found;
}

/** Whether the process is gone (or only a zombie waiting for its parent). */
export function hasEnded(pid: number): boolean {
  try {
    const stat = readFileSync(`/proc/${pid}/stat`, 'utf8');
    return stat.slice(stat.lastIndexOf(')') + 2).startsWith('Z');
  } catch {
    return true;
  }
}
