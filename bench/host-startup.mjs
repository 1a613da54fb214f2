// Start-up time and memory of the desktop program beside a bare WebKitGTK window, measured in
// the same run. Each program reports on standard error when its page has painted; memory is
// the PSS of the program and every process it started (web and network processes), taken
// after the page has been idle for a while.
//   node bench/host-startup.mjs <tessaro binary> <baseline binary> [runs]
import { mkdtempSync, readFileSync, rmSync } from 'node:fs';
import { tmpdir } from 'node:os';
import { join } from 'node:path';
import { descendants, runUntilIdle } from './support/startedProgram.mjs';

const [tessaro, baseline, runsArg] = process.argv.slice(2);
const runs = Number(runsArg ?? 5);
// Idle time before memory is read; a busy machine needs longer for the page to settle.
const idleMs = Number(process.env.BENCH_IDLE_MS ?? 3000);

function pssMb(root) {
  let kb = 0;
  for (const pid of descendants(root)) {
    try {
      const match = readFileSync(`/proc/${pid}/smaps_rollup`, 'utf8').match(/^Pss:\s+(\d+) kB/m);
      if (match) kb += Number(match[1]);
    } catch {}
  }
  return kb / 1024;
}

const runOnce = async (binary, dataHome) => {
  const { startMs, measured } = await runUntilIdle(binary, dataHome, idleMs, pssMb);
  return { startMs, memory: measured };
};

const median = (values) => {
  const sorted = [...values].sort((a, b) => a - b);
  const mid = sorted.length >> 1;
  return sorted.length % 2 ? sorted[mid] : (sorted[mid - 1] + sorted[mid]) / 2;
};

const dataHome = mkdtempSync(join(tmpdir(), 'tessaro-bench-'));
try {
  const programs = { tessaro, baseline };
  const results = { tessaro: [], baseline: [] };
  // One warm-up each, so both find their data folder and the file cache in the same state.
  for (const binary of Object.values(programs)) await runOnce(binary, dataHome);
  for (let i = 0; i < runs; i++) {
    for (const [name, binary] of Object.entries(programs))
      results[name].push(await runOnce(binary, dataHome));
  }
  const row = (name) => {
    const start = median(results[name].map((r) => r.startMs));
    const memory = median(results[name].map((r) => r.memory));
    console.log(
      `${name.padEnd(9)} start ${start.toFixed(0).padStart(6)} ms   PSS ${memory.toFixed(1).padStart(7)} MB`,
    );
    return { start, memory };
  };
  console.log(
    `median of ${runs} runs, exec until the page has painted; PSS after ${idleMs / 1000} s idle`,
  );
  const t = row('tessaro');
  const b = row('baseline');
  console.log(
    `ratio     start ${(t.start / b.start).toFixed(2)}x       PSS ${(t.memory / b.memory).toFixed(2)}x`,
  );
} finally {
  rmSync(dataHome, { recursive: true, force: true });
}
