// Where the desktop program's start-up time and memory go, beside the bare WebKitGTK window.
// Time: both programs run in turns several times (BENCH_TRACE_RUNS, 5) and trace their start-up
// steps (TESSARO_TRACE_STARTUP); the median of each step is printed side by side with the
// difference, the time each step took in both, and the CPU time each process had used when the
// page painted (less disturbed by other load than the times). Memory: after the last run of
// each, login page idle, the PSS of every process (the program, its web process, its network
// process) split by mapping (heap, anonymous memory, thread stacks, each shared library, fonts,
// shared memory), with the libraries only the program maps listed apart.
//   node bench/host-startup-breakdown.mjs <tessaro binary> <baseline binary>
import { mkdtempSync, readFileSync, rmSync } from 'node:fs';
import { loadavg, tmpdir } from 'node:os';
import { basename, join } from 'node:path';
import { cpuMs, descendants, runUntilIdle } from './support/startedProgram.mjs';

const [tessaro, baseline] = process.argv.slice(2);
const idleMs = Number(process.env.BENCH_IDLE_MS ?? 3000);
const shown = Number(process.env.BENCH_TOP ?? 12);
const traceRuns = Math.max(1, Number(process.env.BENCH_TRACE_RUNS ?? 5));

function role(pid, root) {
  if (pid === root) return 'program';
  const name = readFileSync(`/proc/${pid}/comm`, 'utf8').trim();
  if (/WebProces/i.test(name)) return 'web process';
  if (/NetworkPr/i.test(name)) return 'network process';
  return name;
}

// The group a mapping's memory is counted under.
function group(name, flags) {
  if (name === '[heap]') return 'heap (brk)';
  if (name === '[stack]') return 'main stack';
  if (name.startsWith('[')) return name;
  if (name === '') return flags.includes('---p') ? 'guard pages' : 'anonymous';
  if (name.startsWith('/memfd:') || name.startsWith('/dev/shm')) return 'shared memory';
  if (/\.(ttf|otf|ttc|woff2?|pcf(\.gz)?)$/i.test(name)) return 'fonts';
  if (/\.so(\.\d+)*$/.test(name) || /\.so\./.test(name)) return `lib ${basename(name)}`;
  if (name.includes('(deleted)')) return 'deleted files';
  return `file ${basename(name)}`;
}

function breakdown(pid) {
  const groups = new Map();
  let text;
  try {
    text = readFileSync(`/proc/${pid}/smaps`, 'utf8');
  } catch {
    return null;
  }
  let current = null;
  let stackLike = 0;
  for (const line of text.split('\n')) {
    const header = line.match(/^[0-9a-f]+-[0-9a-f]+ (\S+) \S+ \S+ \S+\s*(.*)$/);
    if (header) {
      current = { flags: header[1], name: header[2], size: 0 };
      continue;
    }
    if (!current) continue;
    const size = line.match(/^Size:\s+(\d+) kB/);
    if (size) current.size = Number(size[1]);
    const pss = line.match(/^Pss:\s+(\d+) kB/);
    if (pss) {
      let key = group(current.name, current.flags);
      // Thread stacks: anonymous read-write mappings of the default 8 MB (a guard page beside).
      if (key === 'anonymous' && current.size === 8192) {
        key = 'thread stacks';
        stackLike++;
      }
      groups.set(key, (groups.get(key) ?? 0) + Number(pss[1]));
    }
  }
  const status = readFileSync(`/proc/${pid}/status`, 'utf8');
  const threads = Number(status.match(/^Threads:\s+(\d+)/m)?.[1] ?? 0);
  return { groups, threads, stackLike };
}

// CPU time by process role when the page painted.
function cpuByRole(root) {
  const used = cpuMs(descendants(root));
  const byRole = {};
  for (const [pid, ms] of used) {
    const name = role(pid, root);
    byRole[name] = (byRole[name] ?? 0) + ms;
  }
  return byRole;
}

async function run(binary, home, withMemory) {
  const { trace, measured, paint } = await runUntilIdle(
    binary,
    home,
    withMemory ? idleMs : 200,
    (root) =>
      withMemory
        ? descendants(root).map((pid) => ({ pid, role: role(pid, root), ...breakdown(pid) }))
        : null,
    cpuByRole,
  );
  return { processes: measured, trace, cpu: paint };
}

// "<name>: <step> at <ms> ms since start" and "<name>: rendered <ms> ms after start" lines.
function steps(trace) {
  const found = new Map();
  for (const match of trace.matchAll(/^\w+: (.+) at ([\d.]+) ms since start$/gm))
    if (!found.has(match[1])) found.set(match[1], Number(match[2]));
  const rendered = trace.match(/^\w+: rendered ([\d.]+) ms after start$/m);
  if (rendered) found.set('rendered', Number(rendered[1]));
  return found;
}

const median = (values) => {
  const sorted = [...values].sort((a, b) => a - b);
  const mid = sorted.length >> 1;
  return sorted.length % 2 ? sorted[mid] : (sorted[mid - 1] + sorted[mid]) / 2;
};

// Median of each step over the runs, in the order of the first run.
function medianSteps(runs) {
  const all = runs.map((r) => steps(r.trace));
  const names = [...new Set(all.flatMap((m) => [...m.keys()]))];
  const medians = new Map();
  for (const name of names) {
    const values = all.map((m) => m.get(name)).filter((v) => v !== undefined);
    medians.set(name, median(values));
  }
  return new Map([...medians].sort((a, b) => a[1] - b[1]));
}

const ms = (value) => (value === undefined ? '' : value.toFixed(1)).padStart(9);
const signed = (value) =>
  (value === undefined ? '' : `${value >= 0 ? '+' : ''}${value.toFixed(1)}`).padStart(9);

function printTimelines(ours, bare) {
  console.log(
    `\n== start-up steps, median of ${traceRuns} runs in turns (ms since exec; load ${loadavg()[0].toFixed(2)})`,
  );
  console.log(
    `  ${'step'.padEnd(40)}  tessaro baseline     diff   | step took: tessaro baseline     diff`,
  );
  let previous = { ours: 0, bare: 0 };
  for (const [name, at] of ours) {
    const other = bare.get(name);
    const label = (name.length > 40 ? `${name.slice(0, 39)}…` : name).padEnd(40);
    if (other === undefined) {
      console.log(`  ${label}${ms(at)}`);
      continue;
    }
    // Steps both programs trace: how long each took since the previous one they share.
    const tookOurs = at - previous.ours;
    const tookBare = other - previous.bare;
    console.log(
      `  ${label}${ms(at)}${ms(other)}${signed(at - other)}   |          ${ms(tookOurs)}${ms(tookBare)}${signed(tookOurs - tookBare)}`,
    );
    previous = { ours: at, bare: other };
  }
}

function printCpu(results) {
  console.log(
    '\n== CPU time (user + system, ms) used by each process when the page painted, median',
  );
  const roles = ['program', 'web process', 'network process'];
  console.log(`  ${''.padEnd(10)}${roles.map((r) => r.padStart(17)).join('')}${'all'.padStart(9)}`);
  for (const [name, runs] of Object.entries(results)) {
    const cells = roles.map((r) => median(runs.map((x) => x.cpu?.[r] ?? 0)));
    const all = median(runs.map((x) => Object.values(x.cpu ?? {}).reduce((a, b) => a + b, 0)));
    console.log(
      `  ${name.padEnd(10)}${cells.map((c) => c.toFixed(0).padStart(17)).join('')}${all.toFixed(0).padStart(9)}`,
    );
  }
}

const mb = (kb) => (kb / 1024).toFixed(1).padStart(7);
const total = (groups) => [...groups.values()].reduce((a, b) => a + b, 0);

const home = mkdtempSync(join(tmpdir(), 'tessaro-breakdown-'));
try {
  const programs = { tessaro, baseline };
  const timed = { tessaro: [], baseline: [] };
  // Warm-up: data folders and the file cache as in later runs.
  for (const binary of Object.values(programs)) await run(binary, home, false);
  for (let i = 0; i < traceRuns; i++)
    for (const [name, binary] of Object.entries(programs))
      timed[name].push(await run(binary, home, false));
  const results = {};
  for (const [name, binary] of Object.entries(programs))
    results[name] = await run(binary, home, true);

  for (const line of timed.tessaro.at(-1).trace.split('\n'))
    if (/^\w+: view \d+x\d+/.test(line)) console.log(line);
  for (const line of timed.baseline.at(-1).trace.split('\n'))
    if (/^\w+: view \d+x\d+/.test(line)) console.log(line);
  printTimelines(medianSteps(timed.tessaro), medianSteps(timed.baseline));
  printCpu(timed);

  for (const [name, result] of Object.entries(results)) {
    console.log(`\n== ${name}: PSS by process (MB), after ${idleMs / 1000} s idle`);
    for (const p of result.processes) {
      if (!p.groups) continue;
      console.log(`  ${p.role.padEnd(16)} ${mb(total(p.groups))}   threads ${p.threads}`);
      const top = [...p.groups].sort((a, b) => b[1] - a[1]).slice(0, shown);
      for (const [key, kb] of top) console.log(`      ${mb(kb)}  ${key}`);
    }
  }
  // Libraries only the program maps, and the difference per process and group.
  console.log('\n== difference by process and group (tessaro minus baseline, MB)');
  const byRole = (result) =>
    new Map(result.processes.filter((p) => p.groups).map((p) => [p.role, p]));
  const ours = byRole(results.tessaro);
  const bare = byRole(results.baseline);
  for (const [roleName, p] of ours) {
    const b = bare.get(roleName);
    const keys = new Set([...p.groups.keys(), ...(b ? b.groups.keys() : [])]);
    const diffs = [...keys]
      .map((k) => [k, (p.groups.get(k) ?? 0) - (b?.groups.get(k) ?? 0), b && !b.groups.has(k)])
      .filter(([, d]) => Math.abs(d) >= 256)
      .sort((x, y) => y[1] - x[1]);
    const whole = total(p.groups) - (b ? total(b.groups) : 0);
    console.log(`  ${roleName.padEnd(16)} ${mb(whole)}`);
    for (const [k, d, only] of diffs)
      console.log(`      ${mb(d)}  ${k}${only ? '  (program only)' : ''}`);
  }
} finally {
  rmSync(home, { recursive: true, force: true });
}
