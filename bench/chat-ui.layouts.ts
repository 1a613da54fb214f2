import type { Page } from 'playwright-core';

// The layouts Chromium runs between two marks the page sets (the click and the frame after the
// conversation is shown), read from a trace of the page's work.

interface TraceEvent {
  name: string;
  ph: string;
  ts: number;
  dur?: number;
  tid: number;
}

/** Script work: a layout inside one was forced by a script reading geometry. */
const SCRIPT_EVENTS = new Set([
  'FunctionCall',
  'EvaluateScript',
  'TimerFire',
  'FireAnimationFrame',
  'EventDispatch',
  'RunMicrotasks',
  'v8.callFunction',
]);

export interface LayoutFigures {
  count: number;
  ms: number;
  /** Of them, those run inside a script (the interface's, or this check's of the last row). */
  forced: number;
  forcedMs: number;
}

/** Set by timeClick in the page: just before the click, and once the frame after it is done. */
export const CLICK_MARK = 'bench-click';
export const SHOWN_MARK = 'bench-shown';

const CATEGORIES = ['devtools.timeline', 'blink.user_timing', '__metadata'].join(',');

/** Runs `work` (which clicks and waits through timeClick) under a trace; its layouts, summed. */
export async function layoutsWhileOpening(
  page: Page,
  work: () => Promise<unknown>,
): Promise<LayoutFigures> {
  const cdp = await page.context().newCDPSession(page);
  const events: TraceEvent[] = [];
  cdp.on('Tracing.dataCollected', ({ value }) =>
    events.push(...(value as unknown as TraceEvent[])),
  );
  const complete = new Promise((resolve) => cdp.once('Tracing.tracingComplete', resolve));
  await cdp.send('Tracing.start', { categories: CATEGORIES, transferMode: 'ReportEvents' });
  try {
    await work();
  } finally {
    await cdp.send('Tracing.end');
    await complete;
    await cdp.detach();
  }
  const last = (name: string) =>
    Math.max(...events.filter((e) => e.name === name).map((e) => e.ts));
  const from = last(CLICK_MARK);
  const to = last(SHOWN_MARK);
  if (!Number.isFinite(from) || !Number.isFinite(to))
    throw new Error('the marks are not in the trace');
  const layouts = events.filter(
    (e) => e.name === 'Layout' && e.ph === 'X' && e.ts >= from && e.ts <= to,
  );
  const scripts = events.filter((e) => e.ph === 'X' && SCRIPT_EVENTS.has(e.name));
  const forced = layouts.filter((layout) =>
    scripts.some(
      (s) => s.tid === layout.tid && s.ts <= layout.ts && layout.ts < s.ts + (s.dur ?? 0),
    ),
  );
  const ms = (list: TraceEvent[]) => list.reduce((sum, e) => sum + (e.dur ?? 0), 0) / 1000;
  return { count: layouts.length, ms: ms(layouts), forced: forced.length, forcedMs: ms(forced) };
}
