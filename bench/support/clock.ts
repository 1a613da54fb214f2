// The wall clock every figure of the latency benchmarks is read from: in Node and in a page alike
// `performance.timeOrigin + performance.now()`, so times taken in the vendor (Node) and in the
// page can be subtracted.

export const wallClock = () => performance.timeOrigin + performance.now();

/** The same clock as a page-side expression. */
export const PAGE_CLOCK = 'performance.timeOrigin + performance.now()';

export interface ClockOffset {
  /** The page's clock minus ours, in milliseconds. */
  offset: number;
  /** Half the shortest round trip: how far off `offset` may be. */
  bound: number;
}

/**
 * The page's clock against ours, from the round trip with the shortest time of `tries` reads
 * (`read` returns the page's clock).
 */
export async function clockOffset(read: () => Promise<number>, tries = 20): Promise<ClockOffset> {
  let best: ClockOffset = { offset: 0, bound: Infinity };
  for (let i = 0; i < tries; i++) {
    const sent = wallClock();
    const page = await read();
    const back = wallClock();
    if ((back - sent) / 2 < best.bound) {
      best = { offset: page - (sent + back) / 2, bound: (back - sent) / 2 };
    }
  }
  return best;
}

/**
 * What to subtract from a page time to read it on our clock. Both read the same system clock,
 * so the measured difference is used only when it is larger than the check's own uncertainty.
 */
export const correction = ({ offset, bound }: ClockOffset) =>
  Math.abs(offset) > bound ? offset : 0;
