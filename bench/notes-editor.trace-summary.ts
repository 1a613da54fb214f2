// Sums a Chromium trace of the page: per thread, the time its top-level tasks took, and on the
// page's main thread the self time of each kind of event (script, style, layout, paint, GC...).

export interface TraceEvent {
  name: string;
  ph: string;
  ts: number;
  dur?: number;
  /** The thread's own CPU time in the event, µs. */
  tdur?: number;
  pid: number;
  tid: number;
  args?: { name?: string };
}

// A thread's task as the scheduler ran it (its inner 'RunTask' events nest in it).
const TOP_LEVEL = 'ThreadControllerImpl::RunTask';

/** Milliseconds by name, largest first, as lines. */
const lines = (m: Map<string, number>, top: number) =>
  [...m]
    .sort((a, b) => b[1] - a[1])
    .slice(0, top)
    .map(([name, us]) => `  ${(us / 1000).toFixed(1).padStart(8)} ms  ${name}`)
    .join('\n');

/** The summary of the events from `from` to `to` (trace µs). */
export function summariseTrace(events: TraceEvent[], from: number, to: number, top = 25): string {
  const names = new Map<string, string>();
  for (const e of events)
    if (e.ph === 'M' && e.name === 'thread_name')
      names.set(`${e.pid}:${e.tid}`, e.args?.name ?? '');
  const complete = events
    .filter((e) => e.ph === 'X' && e.dur !== undefined && e.ts >= from && e.ts <= to)
    .sort((a, b) => a.ts - b.ts || b.dur! - a.dur!);
  const busy = new Map<string, number>();
  const cpu = new Map<string, number>();
  for (const e of complete) {
    if (e.name !== TOP_LEVEL) continue;
    const thread = `${names.get(`${e.pid}:${e.tid}`) ?? '?'} ${e.pid}:${e.tid}`;
    busy.set(thread, (busy.get(thread) ?? 0) + e.dur!);
    cpu.set(thread, (cpu.get(thread) ?? 0) + (e.tdur ?? 0));
  }
  // The page's main thread: the renderer main thread busiest in the window.
  const main = [...busy]
    .filter(([t]) => t.startsWith('CrRendererMain'))
    .sort((a, b) => b[1] - a[1])[0]?.[0]
    .split(' ')
    .pop();
  const self = new Map<string, number>();
  const stack: { end: number; dur: number; name: string; children: number }[] = [];
  const close = (until: number) => {
    while (stack.length && stack[stack.length - 1].end <= until) {
      const done = stack.pop()!;
      const own = Math.max(0, done.dur - done.children);
      self.set(done.name, (self.get(done.name) ?? 0) + own);
    }
  };
  for (const e of complete) {
    if (`${e.pid}:${e.tid}` !== main) continue;
    close(e.ts);
    const parent = stack[stack.length - 1];
    if (parent) parent.children += Math.min(e.dur!, parent.end - e.ts);
    stack.push({ end: e.ts + e.dur!, dur: e.dur!, name: e.name, children: 0 });
  }
  close(Infinity);
  return (
    `window ${((to - from) / 1000).toFixed(0)} ms\n-- busy per thread\n${lines(busy, 12)}\n` +
    // Under load a task's length counts time the thread waited for a processor; its CPU time
    // does not, so builds compare on it across a noisy sitting.
    `-- CPU time per thread\n${lines(cpu, 6)}\n` +
    `-- main thread, self time by event\n${lines(self, top)}`
  );
}

/** Processor time (ms) of the busiest page main thread in a trace of top-level tasks. */
export function mainThreadCpu(events: TraceEvent[]): number {
  const names = new Map<string, string>();
  for (const e of events)
    if (e.ph === 'M' && e.name === 'thread_name')
      names.set(`${e.pid}:${e.tid}`, e.args?.name ?? '');
  const cpu = new Map<string, number>();
  for (const e of events) {
    if (e.ph !== 'X' || e.name !== TOP_LEVEL) continue;
    const thread = `${e.pid}:${e.tid}`;
    if (names.get(thread) !== 'CrRendererMain') continue;
    cpu.set(thread, (cpu.get(thread) ?? 0) + (e.tdur ?? 0));
  }
  return Math.max(0, ...cpu.values()) / 1000;
}
