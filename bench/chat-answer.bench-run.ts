import { it } from 'vitest';
import { correction } from './support/clock';
import type { FrontEnd } from './support/frontEnds';
import {
  bareFigures,
  ENDING,
  FIRST,
  measureEachFrontEnd,
  median,
  printClock,
  printRow,
  requestFor,
  RUNS,
  VENDOR,
  VENDOR_TERMS,
  vendorDelay,
} from './support/latencyRun';
import { CHAT_SEND } from './support/pageScripts';
import { startTimedVendor, type TimedVendor } from './support/timedVendor';

// The chat page through each front-end: Enter in the composer to the first character of the
// answer in a new answer row, minus the vendor's own delay before that character reached the
// wire (its thinking; for a call without streaming, the whole answer's writing). It watches the
// page's answer rows, so it measures whichever way the answer travels. Beside it, a bare page of
// the same engine that starts a streamed call to the vendor and appends the pieces to the DOM.

async function measure(front: FrontEnd, vendor: TimedVendor) {
  const offset = await front.clock();
  const shift = correction(offset);
  const bare = await bareFigures(front, vendor);
  const bareShown = bare.streams.map(
    (s) => s.shownAt - s.startAt - vendorDelay(requestFor(vendor, s.question)),
  );

  // The first send makes the conversation (and asks for its title): a run not counted.
  const shown: number[] = [];
  const raw: number[] = [];
  const toVendor: number[] = [];
  const fromVendor: number[] = [];
  let streamed = 0;
  for (let i = 0; i <= RUNS; i++) {
    const question = `bench-chat-${front.engine}-${i}`;
    const { enterAt, shownAt } = await front.run<{ enterAt: number; shownAt: number }>(
      CHAT_SEND,
      question,
      FIRST,
      ENDING,
    );
    if (i === 0) continue;
    const request = requestFor(vendor, question);
    if (request.stream) streamed++;
    shown.push(shownAt - enterAt - vendorDelay(request));
    raw.push(shownAt - enterAt);
    toVendor.push(request.receivedAt - (enterAt - shift));
    fromVendor.push(shownAt - shift - request.firstTokenAt!);
  }

  printClock(front, offset, bare.clock);
  printRow('Enter to first answer character, minus vendor', shown, bareShown);
  console.log(
    `    of which Enter to the vendor's request ${median(toVendor).toFixed(2)} ms, its first ` +
      `token to the page ${median(fromVendor).toFixed(2)} ms; as the user waits (vendor ` +
      `included) ${median(raw).toFixed(1)} ms; vendor called with streaming in ${streamed} of ${RUNS} runs`,
  );
}

it('chat first answer figures', async () => {
  const vendor = await startTimedVendor(VENDOR);
  try {
    console.log(`chat, ${VENDOR_TERMS}`);
    await measureEachFrontEnd(vendor, 13600000200, measure);
  } finally {
    await vendor.close();
  }
});
