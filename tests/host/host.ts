// Starts the desktop program under WebKitWebDriver with its own data folder.
import { mkdtempSync, rmSync, existsSync } from 'node:fs';
import { tmpdir } from 'node:os';
import { join, resolve } from 'node:path';
import { Driver, Session, waitFor } from './webdriver';

export const binary = resolve(process.env.TESSARO_BINARY ?? 'build/src/tessaro');

export class Host {
  readonly dataHome = mkdtempSync(join(tmpdir(), 'tessaro-host-'));
  private driver?: Driver;

  async start(): Promise<void> {
    if (!existsSync(binary)) throw new Error(`no desktop program at ${binary}`);
    this.driver = await Driver.start({
      ...process.env,
      XDG_DATA_HOME: join(this.dataHome, 'data'),
      XDG_CACHE_HOME: join(this.dataHome, 'cache'),
      // The web view's processes can outlive a closed window by a moment; without a shader cache
      // they leave nothing behind in the temporary folder.
      MESA_SHADER_CACHE_DISABLE: 'true',
      NO_AT_BRIDGE: '1',
    });
  }

  get driverPid(): number {
    return this.driver!.pid;
  }

  /** The error stream of the driver and of the programs it started. */
  get log(): string {
    return this.driver?.log ?? '';
  }

  /** Launches the program and waits until the interface has rendered into #root. */
  async open(): Promise<Session> {
    const session = await this.driver!.newSession(binary);
    await session.setTimeouts(30_000);
    await waitForInterface(session);
    return session;
  }

  async stop(): Promise<void> {
    await this.driver?.stop();
    try {
      rmSync(this.dataHome, { recursive: true, force: true, maxRetries: 10, retryDelay: 200 });
    } catch (error) {
      // A leftover temporary folder is not a failure of the program under test.
      console.warn('could not remove', this.dataHome, error);
    }
  }
}

export async function waitForInterface(session: Session): Promise<void> {
  await waitFor('the interface to render', () =>
    session.execute<boolean>(
      `return document.readyState === 'complete' && !!window.__TESSARO__ &&
        !!document.getElementById('root') && document.getElementById('root').childElementCount > 0;`,
    ),
  );
}
