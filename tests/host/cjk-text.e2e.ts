import { mkdirSync, mkdtempSync, writeFileSync } from 'node:fs';
import { tmpdir } from 'node:os';
import { join } from 'node:path';
import { afterAll, beforeAll, describe, expect, it } from 'vitest';
import { Host, waitForInterface } from './host';
import { signInInProgram } from './signIn';
import { chineseGlyphs, latinOnlyFontConfig, type GlyphSample } from './support/glyphs';
import { waitFor, type Session } from './webdriver';

// The login page and the chat page draw their Chinese text with real glyphs, not the empty box
// of a missing font. Screenshots of both pages are kept in a temporary folder (printed) for a
// person to look at. The same check run with only Latin fonts visible must find the boxes: that
// is what a machine without a CJK font shows, and proves the check can tell the two apart.

const artifacts =
  process.env.TESSARO_HOST_ARTIFACTS ?? mkdtempSync(join(tmpdir(), 'tessaro-host-screens-'));

const present = (session: Session, selector: string) =>
  session.execute<boolean>(`return !!document.querySelector(arguments[0]);`, selector);

async function keepScreenshot(session: Session, folder: string, name: string): Promise<void> {
  // Two frames, so what was just put in the document has been painted.
  await session.run(
    `await new Promise((r) => requestAnimationFrame(() => requestAnimationFrame(r)));`,
  );
  mkdirSync(folder, { recursive: true });
  const file = join(folder, `${name}.png`);
  writeFileSync(file, await session.screenshot());
  console.log(`screenshot: ${file}`);
}

const boxesOf = (samples: GlyphSample[]) =>
  samples.flatMap((sample) => sample.boxes.map((c) => `${c} in "${sample.text}"`));

const cases = [
  { fonts: 'the installed fonts', fontconfig: undefined, drawn: true },
  { fonts: 'Latin fonts only', fontconfig: latinOnlyFontConfig, drawn: false },
];

describe.each(cases)('Chinese text with $fonts', ({ fonts, fontconfig, drawn }) => {
  const host = new Host();
  const folder = join(artifacts, fonts.replace(/\W+/g, '-'));
  let session: Session;

  beforeAll(async () => {
    // The program and its web process take their fonts from the environment they start with.
    const saved = process.env.FONTCONFIG_FILE;
    if (fontconfig) process.env.FONTCONFIG_FILE = fontconfig();
    try {
      await host.start();
    } finally {
      if (saved === undefined) delete process.env.FONTCONFIG_FILE;
      else process.env.FONTCONFIG_FILE = saved;
    }
    session = await host.open();
  });

  afterAll(async () => {
    await session?.close();
    await host.stop();
  });

  // Each page's Chinese must all be drawn, or (Latin fonts only) all come out as boxes.
  const expectGlyphs = (samples: GlyphSample[]) => {
    expect(samples.length).toBeGreaterThan(0);
    const checked = samples.reduce((sum, sample) => sum + sample.checked, 0);
    if (drawn) expect(boxesOf(samples)).toEqual([]);
    else expect(boxesOf(samples)).toHaveLength(checked);
  };

  it('on the login page', async () => {
    await waitFor('the login page', () => present(session, 'input[placeholder="请输入手机号"]'));
    // The interface's own web fonts load after the first paint.
    await session.run(`await document.fonts.ready;`);
    await keepScreenshot(session, folder, 'login');
    expectGlyphs(await chineseGlyphs(session));
  });

  it('on the chat page after signing in', async () => {
    await signInInProgram(host, session, drawn ? '13700000061' : '13700000062');
    await session.navigate('tessaro://app/');
    await waitForInterface(session);
    await waitFor('the chat page', () => present(session, '[data-testid="chat-sidebar"]'), 60_000);
    await session.run(`await document.fonts.ready;`);
    await keepScreenshot(session, folder, 'chat');
    const samples = await chineseGlyphs(session, 12);
    // The section rail, the sidebar and the empty page each say something in Chinese.
    expect(samples.length).toBeGreaterThan(2);
    expectGlyphs(samples);
  });
});
