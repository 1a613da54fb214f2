// What the interface's first page costs in the web view, piece by piece: the built interface is
// served over plain HTTP in variants (the whole login page, without its web fonts, without its
// CSS, without the captcha script, its drawn markup with no script at all, a one-line page) and
// each is loaded in turn in the probe window (bench/page-probe.cpp). For each variant: when the
// page reached each milestone (ms after the probe process started) and the web process's PSS
// after the same idle, medians over the runs, each beside the one-line page of the same run.
//   node bench/page-variants.mjs <dist folder> <probe binary> [runs] [variant,...]
// BENCH_IDLE_MS sets the idle before memory is read (3000); PAGE_SHOTS=<folder> saves a
// screenshot of the screen (ImageMagick's import) of each variant's last run.
import { execFileSync, spawn } from 'node:child_process';
import { mkdirSync, mkdtempSync, readFileSync, rmSync } from 'node:fs';
import { createServer } from 'node:http';
import { tmpdir } from 'node:os';
import { basename, extname, join, normalize } from 'node:path';
import { descendants } from './support/startedProgram.mjs';

const [dist, probe, runsArg, only] = process.argv.slice(2);
if (!dist || !probe) {
  console.error(
    'usage: node bench/page-variants.mjs <dist folder> <probe binary> [runs] [variants]',
  );
  process.exit(2);
}
const runs = Number(runsArg ?? 3);
const idleMs = Number(process.env.BENCH_IDLE_MS ?? 3000);
const shots = process.env.PAGE_SHOTS;

const TYPES = {
  '.html': 'text/html',
  '.js': 'text/javascript',
  '.css': 'text/css',
  '.png': 'image/png',
  '.svg': 'image/svg+xml',
  '.woff2': 'font/woff2',
  '.woff': 'font/woff',
  '.json': 'application/json',
};

const indexHtml = readFileSync(join(dist, 'index.html'), 'utf8');
const stylesheet = indexHtml.match(/href="(\/assets\/index-[^"]+\.css)"/)?.[1];
const withoutFontFaces = (css) => css.replace(/@font-face\{[^}]*\}/g, '');
const withoutScripts = (html) => html.replace(/<script\b[^>]*>[\s\S]*?<\/script>/g, '');

// The markup the login page draws, taken from the full page once it shows its form; the
// "markup only" variant serves it with the same CSS and no script.
async function loginMarkup(port) {
  const { chromium } = await import('playwright-core');
  const browser = await chromium.launch({
    executablePath: process.env.CHROMIUM_BIN ?? '/usr/bin/chromium',
    args: ['--no-sandbox', '--disable-gpu'],
  });
  try {
    const page = await browser.newPage();
    await page.goto(`http://127.0.0.1:${port}/login`);
    await page.waitForSelector('input');
    return await page.evaluate(() => document.getElementById('root').outerHTML);
  } finally {
    await browser.close();
  }
}

// Each variant answers a request path with a body, or null for the dist folder's own file.
const variants = {
  'one-line page': () => '<p>Hello from the baseline.</p>',
  'login page': () => null,
  'no web fonts': (path) =>
    path === stylesheet ? withoutFontFaces(readFileSync(join(dist, path), 'utf8')) : null,
  'no CSS': (path) =>
    path === '/login' ? indexHtml.replace(/<link rel="stylesheet"[^>]*>/, '') : null,
  'no captcha script': (path) =>
    path === '/login' ? indexHtml.replace('<script src="/ct4.js"></script>', '') : null,
  'markup only': (path, markup) => (path === '/login' ? markupPage(markup) : null),
  'markup, no CSS': (path, markup) =>
    path === '/login' ? markupPage(markup).replace(/<link rel="stylesheet"[^>]*>/, '') : null,
  'markup, no image': (path, markup) =>
    path === '/login' ? markupPage(markup.replace(/<img[^>]*>/, '')) : null,
  // Every Chinese character written as a Latin letter: what drawing the CJK font costs.
  'markup, Latin text': (path, markup) =>
    path === '/login' ? markupPage(markup.replace(/[\u3000-\u9fff\uff00-\uffef]/g, 'x')) : null,
};
// PAGE_CSS_WITHOUT="pattern;pattern" adds, for each pattern, the markup page with the stylesheet's
// top-level rules that match it left out: a way to find which rules cost.
for (const pattern of (process.env.PAGE_CSS_WITHOUT ?? '').split(';').filter(Boolean)) {
  const matching = new RegExp(pattern);
  variants[`markup, CSS without /${pattern}/`] = (path, markup) => {
    if (path === '/login') return markupPage(markup);
    if (path !== stylesheet) return null;
    const css = readFileSync(join(dist, path), 'utf8');
    return topLevelRules(css)
      .filter((rule) => !matching.test(rule))
      .join('');
  };
}

// PAGE_CLASS_WITHOUT="class;class" adds, for each class, the markup page with that class taken off
// every element: a way to find which effects cost.
for (const name of (process.env.PAGE_CLASS_WITHOUT ?? '').split(';').filter(Boolean)) {
  const attribute = /class="([^"]*)"/g;
  variants[`markup without class ${name}`] = (path, markup) =>
    path === '/login'
      ? markupPage(
          markup.replace(
            attribute,
            (_, list) =>
              `class="${list
                .split(/\s+/)
                .filter((c) => c !== name)
                .join(' ')}"`,
          ),
        )
      : null;
}

// PAGE_COMPARE="label=folder;label=folder" adds the whole login page as built into other folders
// (another build of the interface), to set changes side by side in one run.
const folders = {};
for (const entry of (process.env.PAGE_COMPARE ?? '').split(';').filter(Boolean)) {
  const [label, folder] = entry.split('=');
  variants[`login page: ${label}`] = () => null;
  folders[`login page: ${label}`] = folder;
}

/** A stylesheet's top-level rules and statements, in order. */
function topLevelRules(css) {
  const rules = [];
  let depth = 0;
  let start = 0;
  for (let i = 0; i < css.length; i++) {
    const c = css[i];
    if (c === '{') depth++;
    else if (c === '}' && --depth === 0) {
      rules.push(css.slice(start, i + 1));
      start = i + 1;
    } else if (c === ';' && depth === 0) {
      rules.push(css.slice(start, i + 1));
      start = i + 1;
    }
  }
  return rules;
}

const markupPage = (markup) => withoutScripts(indexHtml).replace('<div id="root"></div>', markup);

function serve(answer, folder = dist) {
  const server = createServer((request, response) => {
    const path = normalize(decodeURIComponent(new URL(request.url, 'http://x').pathname));
    let body = answer(path);
    let type = 'text/html';
    if (body === null) {
      const file = extname(path) ? join(folder, path) : join(folder, 'index.html');
      type = TYPES[extname(file)] ?? 'application/octet-stream';
      try {
        body = readFileSync(file);
      } catch {
        response.writeHead(404).end();
        return;
      }
    } else if (extname(path)) {
      type = TYPES[extname(path)] ?? type;
    }
    // Like the host's own scheme: every load asks again, nothing comes from a disk cache.
    response.writeHead(200, { 'Content-Type': type, 'Cache-Control': 'no-store' }).end(body);
  });
  return new Promise((resolve) => server.listen(0, '127.0.0.1', () => resolve(server)));
}

// The group a mapping of the web process is counted under in the breakdown.
function group(name) {
  if (name === '') return 'anonymous';
  if (name.startsWith('[')) return name;
  if (name.startsWith('/memfd:') || name.startsWith('/dev/shm')) return 'shared memory';
  if (/\.(ttf|otf|ttc|woff2?)$/i.test(name)) return 'fonts';
  return basename(name).replace(/\.so[.\d]*$/, '');
}

// PSS of the web process split by mapping group, in kB.
function breakdown(pid) {
  const groups = {};
  let current = '';
  for (const line of readFileSync(`/proc/${pid}/smaps`, 'utf8').split('\n')) {
    const header = line.match(/^[0-9a-f]+-[0-9a-f]+ \S+ \S+ \S+ \S+\s*(.*)$/);
    if (header) current = group(header[1]);
    const pss = line.match(/^Pss:\s+(\d+) kB/);
    if (pss) groups[current] = (groups[current] ?? 0) + Number(pss[1]);
  }
  return groups;
}

function webProcessPss(root) {
  let web = 0;
  let all = 0;
  let own = 0;
  let groups = {};
  for (const pid of descendants(root)) {
    try {
      const kb = Number(
        readFileSync(`/proc/${pid}/smaps_rollup`, 'utf8').match(/^Pss:\s+(\d+) kB/m)[1],
      );
      all += kb;
      if (/WebProces/i.test(readFileSync(`/proc/${pid}/comm`, 'utf8'))) {
        web += kb;
        groups = breakdown(pid);
        // The page's own memory: anonymous mappings and the heap. Unlike PSS (and private pages
        // of libraries) it does not move when other programs on the machine map the same files.
        own = (groups.anonymous ?? 0) + (groups['[heap]'] ?? 0);
      }
    } catch {}
  }
  return { web: web / 1024, all: all / 1024, own: own / 1024, groups };
}

// Loads `url` in the probe until its last milestone plus the idle time, then measures and ends it.
function load(url, home, last, shot) {
  return new Promise((resolve, reject) => {
    const child = spawn(probe, [url], {
      env: {
        ...process.env,
        XDG_DATA_HOME: home,
        XDG_CACHE_HOME: join(home, 'cache'),
        NO_AT_BRIDGE: '1',
      },
      stdio: ['ignore', 'ignore', 'pipe'],
    });
    const marks = {};
    let text = '';
    let done = false;
    const timer = setTimeout(() => {
      child.kill('SIGKILL');
      reject(new Error(`${url}: no "${last}" within 30 s; saw ${JSON.stringify(marks)}`));
    }, 30_000);
    child.stderr.on('data', (chunk) => {
      text += chunk;
      for (const [, name, pageMs, ms] of text.matchAll(/^probe: (\S+) ([\d.]+) ([\d.]+)$/gm)) {
        marks[name] ??= Number(ms);
        marks[`page ${name}`] ??= Number(pageMs);
      }
      if (done || marks[last] === undefined) return;
      done = true;
      clearTimeout(timer);
      setTimeout(() => {
        const memory = webProcessPss(child.pid);
        if (shot) execFileSync('import', ['-window', 'root', shot]);
        child.once('exit', () => resolve({ marks, memory }));
        child.kill('SIGTERM');
      }, idleMs);
    });
  });
}

const median = (values) => {
  const sorted = values.filter((v) => v !== undefined).sort((a, b) => a - b);
  if (sorted.length === 0) return undefined;
  const mid = sorted.length >> 1;
  return sorted.length % 2 ? sorted[mid] : (sorted[mid - 1] + sorted[mid]) / 2;
};

const chosen = Object.keys(variants).filter(
  (name, i) => i === 0 || !only || only.split(',').some((part) => name.includes(part)),
);
const servers = {};
const home = mkdtempSync(join(tmpdir(), 'tessaro-page-bench-'));
try {
  let markup = '';
  for (const name of chosen)
    servers[name] = await serve((path) => variants[name](path, markup), folders[name]);
  if (chosen.some((name) => name.startsWith('markup'))) {
    const whole = await serve(() => null);
    markup = await loginMarkup(whole.address().port);
    whole.close();
  }
  if (shots) mkdirSync(shots, { recursive: true });
  const results = Object.fromEntries(chosen.map((name) => [name, []]));
  // One warm-up load so every variant finds the file cache and data folder in the same state.
  await load(`http://127.0.0.1:${servers['one-line page'].address().port}/`, home, 'loaded');
  for (let run = 0; run < runs; run++) {
    for (const name of chosen) {
      const last = name === 'one-line page' ? 'loaded' : 'fonts';
      const path = name === 'one-line page' ? '/' : '/login';
      const shot =
        shots && run === runs - 1 ? join(shots, `${name.replace(/\W+/g, '-')}.png`) : null;
      const url = `http://127.0.0.1:${servers[name].address().port}${path}`;
      results[name].push(await load(url, home, last, shot));
    }
  }
  const load1 = readFileSync('/proc/loadavg', 'utf8').split(' ').slice(0, 3).join(' ');
  console.log(
    `median of ${runs} runs; ms after the probe started; web process PSS after ${idleMs / 1000} s idle; load ${load1}`,
  );
  // Milestones on the probe's clock (since the process started) and on the page's own clock
  // (since its navigation started: the page's part alone, steadier on a busy machine).
  const marks = ['loaded', 'root', 'form', 'fonts'];
  const columns = [...marks, ...marks.map((m) => `page ${m}`)];
  console.log(
    `${marks.join(' / ')} after start, then after navigation (ms); web process PSS, its anonymous memory, PSS of all (MB)`,
  );
  const base = median(results['one-line page'].map((r) => r.marks['page loaded']));
  const baseOwn = median(results['one-line page'].map((r) => r.memory.own));
  for (const name of chosen) {
    const rows = results[name];
    const cells = columns.map((m) => {
      const value = median(rows.map((r) => r.marks[m]));
      return (value === undefined ? '-' : value.toFixed(0)).padStart(5);
    });
    const memory = ['web', 'own', 'all'].map((key) => median(rows.map((r) => r.memory[key])));
    const last = median(rows.map((r) => r.marks['page fonts'] ?? r.marks['page loaded']));
    console.log(
      `${cells.slice(0, 4).join(' ')} | ${cells.slice(4).join(' ')} | ` +
        `${memory.map((mb) => mb.toFixed(1).padStart(6)).join(' ')} | ` +
        `${(last / base).toFixed(2)}x time ${(memory[1] / baseOwn).toFixed(2)}x anon  ${name}`,
    );
  }
  if (process.env.PAGE_BREAKDOWN) {
    // Where each variant's web process holds more than the one-line page's, from the last run.
    const baseGroups = results['one-line page'].at(-1).memory.groups;
    for (const name of chosen.slice(1)) {
      const groups = results[name].at(-1).memory.groups;
      const keys = new Set([...Object.keys(groups), ...Object.keys(baseGroups)]);
      const deltas = [...keys]
        .map((key) => [key, (groups[key] ?? 0) - (baseGroups[key] ?? 0)])
        .filter(([, kb]) => Math.abs(kb) >= 256)
        .sort((a, b) => b[1] - a[1]);
      console.log(
        `${name}: ${deltas.map(([key, kb]) => `${key} ${(kb / 1024).toFixed(1)}`).join(', ')}`,
      );
    }
  }
} finally {
  for (const server of Object.values(servers)) server.close();
  rmSync(home, { recursive: true, force: true });
}
