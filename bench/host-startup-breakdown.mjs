// Where the desktop program's start-up memory goes, beside the bare WebKitGTK window: one run of
// each, login page idle, then the PSS of every process (the program, its web process, its
// network process) split by mapping (heap, anonymous memory, thread stacks, each shared library,
// fonts, shared memory), with the libraries only the program maps listed apart; and the
// start-up lines each program traced on standard error (TESSARO_TRACE_STARTUP).
//   node bench/host-startup-breakdown.mjs <tessaro binary> <baseline binary>
import { mkdtempSync, readFileSync, rmSync } from 'node:fs';
import { tmpdir } from 'node:os';
import { basename, join } from 'node:path';
import { descendants, runUntilIdle } from './support/startedProgram.mjs';

const [tessaro, baseline] = process.argv.slice(2);
const idleMs = Number(process.env.BENCH_IDLE_MS ?? 3000);
const shown = Number(process.env.BENCH_TOP ?? 12);

function role(pid, root) {
  if (pid === root) return 'program';
  const name = readFileSync(`/proc/${pid}/comm`, 'utf8').trim();
  if (/WebProcess/i.test(name)) return 'web process';
  if (/NetworkProce/i.test(name)) return 'network process';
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

async function run(binary, home) {
  const { trace, measured } = await runUntilIdle(binary, home, idleMs, (root) =>
    descendants(root).map((pid) => ({ pid, role: role(pid, root), ...breakdown(pid) })),
  );
  return { processes: measured, trace };
}

const mb = (kb) => (kb / 1024).toFixed(1).padStart(7);
const total = (groups) => [...groups.values()].reduce((a, b) => a + b, 0);

const home = mkdtempSync(join(tmpdir(), 'tessaro-breakdown-'));
try {
  const results = {};
  for (const [name, binary] of Object.entries({ tessaro, baseline })) {
    await run(binary, home); // warm-up: data folders and the file cache as in later runs
    results[name] = await run(binary, home);
  }
  for (const [name, result] of Object.entries(results)) {
    console.log(`\n== ${name}: start-up trace`);
    for (const line of result.trace.split('\n'))
      if (/ms (after|since) start/.test(line)) console.log(`  ${line}`);
    console.log(`== ${name}: PSS by process (MB), after ${idleMs / 1000} s idle`);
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
