// Starting a desktop program for the start-up benchmarks: it runs until it reports on standard
// error that its page has painted, stays idle for a while, is measured, then ends.
import { spawn } from 'node:child_process';
import { readdirSync, readFileSync } from 'node:fs';
import { join } from 'node:path';

/** The process and every process it started, children after their parents. */
export function descendants(root) {
  const children = new Map();
  for (const entry of readdirSync('/proc')) {
    if (!/^\d+$/.test(entry)) continue;
    try {
      const stat = readFileSync(`/proc/${entry}/stat`, 'utf8');
      const ppid = Number(stat.slice(stat.lastIndexOf(')') + 2).split(' ')[1]);
      if (!children.has(ppid)) children.set(ppid, []);
      children.get(ppid).push(Number(entry));
    } catch {}
  }
  const all = [root];
  for (let i = 0; i < all.length; i++) all.push(...(children.get(all[i]) ?? []));
  return all;
}

/** CPU time (user and system, ms) each of `pids` has used so far, by pid. */
export function cpuMs(pids) {
  const tick = 1000 / 100; // USER_HZ
  const used = new Map();
  for (const pid of pids) {
    try {
      const stat = readFileSync(`/proc/${pid}/stat`, 'utf8');
      const fields = stat.slice(stat.lastIndexOf(')') + 2).split(' ');
      used.set(pid, (Number(fields[11]) + Number(fields[12])) * tick);
    } catch {}
  }
  return used;
}

/**
 * Runs `binary` with its data under `home` until it has painted and been idle `idleMs`, then
 * calls `measure(pid)` and ends it. Resolves with the paint time, everything it wrote on
 * standard error until then, what `atPaint(pid)` returned the moment it reported painting (when
 * given) and what `measure` returned.
 */
export function runUntilIdle(binary, home, idleMs, measure, atPaint = () => undefined) {
  return new Promise((resolve, reject) => {
    const child = spawn(binary, [], {
      env: {
        ...process.env,
        XDG_DATA_HOME: join(home, 'data'),
        XDG_CACHE_HOME: join(home, 'cache'),
        TESSARO_TRACE_STARTUP: '1',
        NO_AT_BRIDGE: '1',
      },
      stdio: ['ignore', 'ignore', 'pipe'],
    });
    let trace = '';
    const timer = setTimeout(() => {
      child.kill('SIGKILL');
      reject(new Error(`${binary} did not report rendering within 60 s`));
    }, 60_000);
    let painted = false;
    child.stderr.on('data', (chunk) => {
      trace += chunk;
      const match = trace.match(/rendered ([\d.]+) ms after start/);
      if (painted || !match) return;
      painted = true;
      clearTimeout(timer);
      const paint = atPaint(child.pid);
      setTimeout(() => {
        const measured = measure(child.pid);
        child.once('exit', () => resolve({ startMs: Number(match[1]), trace, measured, paint }));
        child.kill('SIGTERM');
      }, idleMs);
    });
  });
}
