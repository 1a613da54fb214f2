import { it } from 'vitest';
import { correction } from './support/clock';
import type { FrontEnd } from './support/frontEnds';
import {
  bareFigures,
  FIRST,
  measureEachFrontEnd,
  openDocument,
  printClock,
  printRow,
  requestFor,
  RUNS,
  VENDOR,
  VENDOR_TERMS,
} from './support/latencyRun';
import { CARET_AT_END, CONTINUE_WRITING, FIRST_LINE, SUGGESTION } from './support/pageScripts';
import { startTimedVendor, type TimedVendor } from './support/timedVendor';

// The writing assistant as the page sees it, through each front-end: the vendor's first token
// to the first `0:` line read by the page, to the first character of the answer in the document
// (续写), and the suggestion round trip minus the vendor's own time. Beside each, the same
// engine reading the vendor directly from a bare page, measured in the same run.

const SUGGESTION_PROMPT = 'Continue the text up to the next punctuation mark';
const DOCUMENT = '基准文档';
const PARAGRAPH = '今天的会开到很晚，';

async function measure(front: FrontEnd, vendor: TimedVendor) {
  const offset = await front.clock();
  const shift = correction(offset);
  const fromFirstToken = (at: number, question: string) =>
    at - shift - requestFor(vendor, question).firstTokenAt!;
  const tripMinusVendor = (start: number, end: number, question: string) => {
    const request = requestFor(vendor, question);
    return end - start - (request.finishedAt! - request.receivedAt);
  };

  const bare = await bareFigures(front, vendor);
  const bareShift = correction(bare.clock);
  const bareLine = bare.streams.map(
    (s) => s.lineAt - bareShift - requestFor(vendor, s.question).firstTokenAt!,
  );
  const bareShown = bare.streams.map(
    (s) => s.shownAt - bareShift - requestFor(vendor, s.question).firstTokenAt!,
  );
  const bareTrip = bare.wholes.map((w) => tripMinusVendor(w.startAt, w.endAt, w.question));

  // One run of each kind first, not counted: the first call of a kind loads code and connections.
  const line: number[] = [];
  const trip: number[] = [];
  for (let i = 0; i <= RUNS; i++) {
    const question = `bench-line-${front.engine}-${i}`;
    const { lineAt } = await front.run<{ lineAt: number }>(FIRST_LINE, question);
    const prompt = `bench-suggest-${front.engine}-${i}`;
    const { startAt, endAt } = await front.run<{ startAt: number; endAt: number }>(
      SUGGESTION,
      prompt,
    );
    if (i === 0) continue;
    line.push(fromFirstToken(lineAt, question));
    trip.push(tripMinusVendor(startAt, endAt, prompt));
  }

  await openDocument(front, DOCUMENT, PARAGRAPH);
  const shown: number[] = [];
  for (let i = 0; i <= RUNS; i++) {
    await front.run(CARET_AT_END);
    const before = vendor.requests.length;
    const { shownAt } = await front.run<{ shownAt: number }>(CONTINUE_WRITING, FIRST);
    // The only streamed call of the run: suggestions are not streamed.
    const request = vendor.requests.slice(before).find((r) => r.stream);
    if (!request?.firstTokenAt) throw new Error('no streamed request for 续写');
    if (i > 0) shown.push(shownAt - shift - request.firstTokenAt);
  }

  printClock(front, offset, bare.clock);
  printRow("vendor's first token to first 0: line read", line, bareLine);
  printRow("vendor's first token to first character shown", shown, bareShown);
  printRow('suggestion round trip minus the vendor', trip, bareTrip);
}

it('writing assistant figures', async () => {
  const vendor = await startTimedVendor(VENDOR);
  // The grey suggestion text that typing asks for: none, so it never mixes with the answer.
  vendor.scripts.push({ contains: SUGGESTION_PROMPT, content: '0' });
  try {
    console.log(`writing assistant, ${VENDOR_TERMS}`);
    await measureEachFrontEnd(vendor, 13600000100, measure);
  } finally {
    await vendor.close();
  }
});
