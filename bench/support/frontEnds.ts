import { spawn } from 'node:child_process';
import { existsSync } from 'node:fs';
import { resolve } from 'node:path';
import { launchBrowser, type Browser } from '../../tests/e2e/support/browser';
import { chatUser, openSignedIn } from '../../tests/e2e/support/chatSetup';
import { startService, type RunningService } from '../../tests/e2e/support/service';
import { Host, waitForInterface } from '../../tests/host/host';
import { signInInProgram } from '../../tests/host/signIn';
import type { Session } from '../../tests/host/webdriver';
import { clockOffset, PAGE_CLOCK, type ClockOffset } from './clock';
import { API_CALL } from './pageScripts';
import type { TimedVendor } from './timedVendor';

// The two ways the interface reaches the service, each signed in with a model on the timed
// vendor: Chromium against the standalone service, and the desktop program's own web view with
// its embedded front-end (driven through WebKitWebDriver under the caller's display). Each also
// opens the bare baseline page in the same engine.

const MODEL_LABEL = '基准模型';

export interface FrontEnd {
  name: string;
  engine: string;
  /** Runs `body` in the interface as an async function with `args`; its return value. */
  run<T>(body: string, ...args: unknown[]): Promise<T>;
  /** Loads the interface afresh (lists it read at start are read again). */
  reload(): Promise<void>;
  /** The page's clock minus the benchmark's. */
  clock(): Promise<ClockOffset>;
  /** Loads `url` in a bare page of the same engine (the baseline reports to the vendor). */
  openBare(url: string): Promise<() => Promise<void>>;
  close(): Promise<void>;
}

async function addBenchModel(front: FrontEnd, vendor: TimedVendor): Promise<void> {
  const calls: Array<[string, object]> = [
    [
      '/api/vip/lumo_chat/create_provider',
      {
        provider: 'bench-vendor',
        provider_name: 'Bench Vendor',
        key: 'sk-bench-0123456789',
        baseurl: vendor.baseUrl,
        IsContentArray: 1,
      },
    ],
    [
      '/api/vip/lumo_chat/create_model',
      {
        model_label: MODEL_LABEL,
        model_value: 'bench-1',
        model_type: 'openai',
        model_provider: 'bench-vendor',
      },
    ],
  ];
  for (const [path, body] of calls) {
    const reply = await front.run<{ Status: number }>(API_CALL, path, body);
    if (reply.Status !== 200) throw new Error(`${path} refused: ${JSON.stringify(reply)}`);
  }
  // The model list is read when the page opens.
  await front.reload();
}

const inPage = (body: string, args: unknown[]) =>
  `(async (...args) => { ${body} })(...${JSON.stringify(args)})`;

export async function standaloneFrontEnd(vendor: TimedVendor, phone: string): Promise<FrontEnd> {
  let service: RunningService | undefined;
  let browser: Browser | undefined;
  try {
    service = await startService();
    browser = await launchBrowser();
    const page = browser.page;
    // A machine shared with builds can take long to load the interface the first time.
    page.setDefaultTimeout(120_000);
    const user = await chatUser(service, phone);
    await openSignedIn(page, service, user);
    const opened = { service, browser };
    const front: FrontEnd = {
      name: 'standalone service',
      engine: 'Chromium',
      run: (body, ...args) => page.evaluate(inPage(body, args)),
      async reload() {
        await page.reload();
        await page.getByTestId('chat-sidebar').waitFor();
      },
      clock: () => clockOffset(() => page.evaluate(PAGE_CLOCK)),
      async openBare(url) {
        const bare = await opened.browser.context.newPage();
        await bare.goto(url);
        return () => bare.close();
      },
      async close() {
        await opened.browser.close();
        await opened.service.stop();
      },
    };
    await addBenchModel(front, vendor);
    return front;
  } catch (error) {
    await browser?.close();
    await service?.stop();
    throw error;
  }
}

/** The bare WebKitGTK window of bench/baseline/bare_webview.cpp, built by the calling script. */
const bareWebView = () => resolve(process.env.BENCH_BARE_WEBVIEW ?? 'build-bench/bare_webview');

export async function embeddedFrontEnd(vendor: TimedVendor, phone: string): Promise<FrontEnd> {
  const host = new Host();
  let session: Session | undefined;
  try {
    await host.start();
    session = await host.open();
    // The editor's code alone can take tens of seconds to load on a busy machine.
    await session.setTimeouts(180_000);
    await signInInProgram(host, session, phone);
    await session.navigate('tessaro://app/');
    await waitForInterface(session);
    const opened = session;
    const front: FrontEnd = {
      name: 'embedded front-end',
      engine: 'WebKitGTK',
      run: (body, ...args) => opened.run(body, ...args),
      async reload() {
        await opened.navigate('tessaro://app/');
        await waitForInterface(opened);
      },
      clock: () => clockOffset(() => opened.execute<number>(`return ${PAGE_CLOCK};`)),
      async openBare(url) {
        if (!existsSync(bareWebView())) throw new Error(`no bare web view at ${bareWebView()}`);
        const child = spawn(bareWebView(), [url], {
          env: { ...process.env, XDG_DATA_HOME: `${host.dataHome}/bare`, NO_AT_BRIDGE: '1' },
          stdio: 'ignore',
        });
        return async () => {
          const exited = new Promise((done) => child.once('exit', done));
          child.kill('SIGTERM');
          await exited;
        };
      },
      async close() {
        await opened.close();
        await host.stop();
      },
    };
    await addBenchModel(front, vendor);
    return front;
  } catch (error) {
    await session?.close();
    await host.stop();
    throw error;
  }
}
