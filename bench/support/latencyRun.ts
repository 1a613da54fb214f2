import type { ClockOffset } from './clock';
import { embeddedFrontEnd, standaloneFrontEnd, type FrontEnd } from './frontEnds';
import { API_CALL, CLICK, TYPE_IN_DOCUMENT } from './pageScripts';
import type { TimedRequest, TimedVendor } from './timedVendor';

// What the assistant and chat latency benchmarks share: the answer the timed vendor writes, the
// front-ends to measure (BENCH_FRONT_ENDS=standalone,embedded), the bare page's figures and the
// printing of a figure beside its baseline.

export const RUNS = Number(process.env.BENCH_RUNS ?? 10);

/** The vendor's answer: its first character is what the page waits for, its end marks the end. */
export const ANSWER = '鲸落之后，海底又热闹起来。小鱼和螃蟹都来了，这样热闹了很多年。';
export const FIRST = ANSWER[0];
export const ENDING = '很多年';
/** Vendor timing: think before the first token, then two characters every 20 ms. */
export const VENDOR = { thinkMs: 150, chunkChars: 2, chunkDelayMs: 20, fallback: ANSWER };

/** The vendor's pace and what the figures are measured against, for a benchmark's first line. */
export const VENDOR_TERMS =
  `medians of ${RUNS} runs in ms; the vendor thinks ${VENDOR.thinkMs} ms, then writes ` +
  `${[...ANSWER].length} characters ${VENDOR.chunkChars} at a time every ${VENDOR.chunkDelayMs} ms; ` +
  'baseline: a bare page of the same engine reading the vendor directly';

const frontEndNames = () =>
  (process.env.BENCH_FRONT_ENDS ?? 'standalone,embedded').split(',').map((name) => name.trim());

function openFrontEnd(name: string, vendor: TimedVendor, phone: string): Promise<FrontEnd> {
  if (name === 'standalone') return standaloneFrontEnd(vendor, phone);
  if (name === 'embedded') return embeddedFrontEnd(vendor, phone);
  throw new Error(`unknown front-end ${name} (standalone or embedded)`);
}

/**
 * Runs `measure` on each front-end in turn, each signed in as a user of its own (phone numbers
 * from `firstPhone` on), and closes it afterwards whatever happened.
 */
export async function measureEachFrontEnd(
  vendor: TimedVendor,
  firstPhone: number,
  measure: (front: FrontEnd, vendor: TimedVendor) => Promise<void>,
): Promise<void> {
  let phone = firstPhone;
  for (const name of frontEndNames()) {
    const front = await openFrontEnd(name, vendor, String(phone++));
    try {
      await measure(front, vendor);
    } finally {
      await front.close();
    }
  }
}

/** Repeats the page step `body` until it returns something truthy (short steps: a driver call
 * has a time limit of its own). */
async function pollPage<T>(
  front: FrontEnd,
  what: string,
  body: string,
  args: unknown[] = [],
  ms = 120_000,
): Promise<T> {
  const deadline = Date.now() + ms;
  for (;;) {
    const value = await front.run<T>(body, ...args);
    if (value) return value;
    if (Date.now() > deadline) throw new Error(`timed out waiting for ${what}`);
    await new Promise((resolve) => setTimeout(resolve, 200));
  }
}

/** Makes a document, opens it in the notes section and types `text` into it. */
export async function openDocument(front: FrontEnd, name: string, text: string): Promise<void> {
  const made = await front.run<{ Status: number }>(API_CALL, '/api/vip/lumo_note/create_view', {
    name,
    layout: 'default',
    parent_view_id: 1,
  });
  if (made.Status !== 200) throw new Error(`create_view refused: ${JSON.stringify(made)}`);
  await front.reload();
  await pollPage(front, 'the notes section', CLICK, ['[aria-label="笔记"]']);
  await pollPage(front, 'the document', CLICK, [`[data-list="private"][title="${name}"]`]);
  await pollPage(front, 'the editor', TYPE_IN_DOCUMENT, [text]);
}

export function median(values: number[]): number {
  if (values.length === 0) return NaN;
  const sorted = [...values].sort((a, b) => a - b);
  const mid = sorted.length >> 1;
  return sorted.length % 2 ? sorted[mid] : (sorted[mid - 1] + sorted[mid]) / 2;
}

/** The vendor's record of the one completion request whose last user message was `question`. */
export function requestFor(vendor: TimedVendor, question: string): TimedRequest {
  const found = vendor.requests.filter((request) => request.question === question);
  if (found.length !== 1) throw new Error(`${found.length} requests asked "${question}"`);
  if (!found[0].firstTokenAt || !found[0].finishedAt) {
    throw new Error(`the vendor never answered "${question}"`);
  }
  return found[0];
}

/** The vendor's own delay before the first token of the answer reached the wire. */
export const vendorDelay = (request: TimedRequest) => request.firstTokenAt! - request.receivedAt;

interface BareStream {
  question: string;
  startAt: number;
  lineAt: number;
  shownAt: number;
}
interface BareWhole {
  question: string;
  startAt: number;
  endAt: number;
}
interface BareResult {
  clock: ClockOffset;
  streams: BareStream[];
  wholes: BareWhole[];
  error?: string;
}

/** Runs the bare page in the front-end's engine and waits for its figures. */
export async function bareFigures(front: FrontEnd, vendor: TimedVendor): Promise<BareResult> {
  const result = vendor.nextBareResult() as Promise<BareResult>;
  const close = await front.openBare(
    `${vendor.origin}/bare?runs=${RUNS + 1}&marker=${encodeURIComponent(FIRST)}&tag=${front.engine}`,
  );
  try {
    const figures = await result;
    if (figures.error) throw new Error(`bare page: ${figures.error}`);
    // The first run warms the connection and the engine up, as the interface's first runs do.
    return { ...figures, streams: figures.streams.slice(1), wholes: figures.wholes.slice(1) };
  } finally {
    await close();
  }
}

const ms = (value: number) => value.toFixed(2).padStart(8);

/** One line: the figure and its baseline (medians), their ratio and what was added. */
export function printRow(what: string, values: number[], baseline: number[]): void {
  const figure = median(values);
  const base = median(baseline);
  console.log(
    `  ${what.padEnd(46)} ${ms(figure)} ms   baseline ${ms(base)} ms   ratio ${(figure / base).toFixed(2).padStart(6)}   added ${ms(figure - base)} ms`,
  );
}

export function printClock(front: FrontEnd, page: ClockOffset, bare: ClockOffset): void {
  const show = ({ offset, bound }: ClockOffset) =>
    `${offset.toFixed(2)} ms (±${bound.toFixed(2)}${Math.abs(offset) > bound ? ', subtracted' : ''})`;
  console.log(
    `${front.name} (${front.engine}); clock minus the vendor's: interface ${show(page)}, bare page ${show(bare)}`,
  );
}
