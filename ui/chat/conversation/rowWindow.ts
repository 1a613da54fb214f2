// Which rows of a long list to draw: the rows near the visible part plus a few that must stay
// in the document, with the rest stood in for by empty space of their measured or estimated
// height. Pure arithmetic; the scrolling component feeds it heights and positions.

/** Height assumed for a row never drawn while nothing has been measured yet. */
export const DEFAULT_ROW_HEIGHT = 120;

/** A half-open range of row indexes, `start` included, `end` not. */
export interface RowRange {
  start: number;
  end: number;
}

/** The height to assume for rows not yet drawn: the mean of the measured ones. */
export function estimatedHeight(measured: Iterable<number>): number {
  let sum = 0;
  let count = 0;
  for (const height of measured) {
    sum += height;
    count++;
  }
  return count === 0 ? DEFAULT_ROW_HEIGHT : sum / count;
}

/**
 * The top of every row and, last, the total height: entry i is the sum of the heights of the
 * rows before i, each its measured height where known and `estimate` elsewhere.
 */
export function rowOffsets(heights: readonly (number | undefined)[], estimate: number): number[] {
  const offsets = new Array<number>(heights.length + 1);
  offsets[0] = 0;
  for (let i = 0; i < heights.length; i++) offsets[i + 1] = offsets[i] + (heights[i] ?? estimate);
  return offsets;
}

/** The first row whose bottom lies below `y` (the row count when none does). */
function firstRowEndingBelow(offsets: readonly number[], y: number): number {
  let low = 0;
  let high = offsets.length - 1;
  while (low < high) {
    const middle = (low + high) >> 1;
    if (offsets[middle + 1] > y) high = middle;
    else low = middle + 1;
  }
  return low;
}

/** The rows that overlap the band from `top` to `bottom` (pixels from the list's top). */
export function rowsBetween(offsets: readonly number[], top: number, bottom: number): RowRange {
  const count = offsets.length - 1;
  if (count <= 0 || bottom <= top) return { start: 0, end: 0 };
  const start = firstRowEndingBelow(offsets, top);
  let end = start;
  while (end < count && offsets[end] < bottom) end++;
  return { start, end };
}

/**
 * Whether the rows of `range` reach at least `margin` beyond both edges of the view from `top`
 * to `bottom`, or to the list's end on that side.
 */
export function coversView(
  offsets: readonly number[],
  range: RowRange,
  top: number,
  bottom: number,
  margin: number,
): boolean {
  const count = offsets.length - 1;
  const above = range.start <= 0 || offsets[range.start] <= top - margin;
  const below = range.end >= count || offsets[range.end] >= bottom + margin;
  return above && below;
}

/**
 * The rows to draw as ordered runs without gaps inside: `range` joined by the `pinned` rows
 * (those streaming, focused, selected or the last). Indexes outside the list are ignored.
 */
export function drawnRuns(count: number, range: RowRange, pinned: Iterable<number>): RowRange[] {
  const rows = new Set<number>();
  for (let i = Math.max(0, range.start); i < Math.min(count, range.end); i++) rows.add(i);
  for (const index of pinned) if (index >= 0 && index < count) rows.add(index);
  const sorted = [...rows].sort((a, b) => a - b);
  const runs: RowRange[] = [];
  for (const index of sorted) {
    const last = runs[runs.length - 1];
    if (last && last.end === index) last.end = index + 1;
    else runs.push({ start: index, end: index + 1 });
  }
  return runs;
}

/** Of the rows in `candidates`, the one closest to `range` (the earlier on a tie), or -1. */
export function nearestRow(candidates: readonly number[], range: RowRange): number {
  let best = -1;
  let bestDistance = Infinity;
  for (const index of candidates) {
    const distance =
      index < range.start ? range.start - index : index >= range.end ? index - range.end + 1 : 0;
    if (distance < bestDistance) {
      best = index;
      bestDistance = distance;
    }
  }
  return best;
}
