import { describe, expect, it } from 'vitest';
import {
  coversView,
  DEFAULT_ROW_HEIGHT,
  drawnRuns,
  estimatedHeight,
  nearestRow,
  rowOffsets,
  rowsBetween,
} from './rowWindow';

describe('row offsets', () => {
  it('sums measured heights and the estimate for rows never measured', () => {
    expect(rowOffsets([10, undefined, 30, undefined], 50)).toEqual([0, 10, 60, 90, 140]);
    expect(rowOffsets([], 50)).toEqual([0]);
  });

  it('estimates with the mean measured height, or the default before any', () => {
    expect(estimatedHeight([])).toBe(DEFAULT_ROW_HEIGHT);
    expect(estimatedHeight([40, 300, 50])).toBe(130);
  });
});

describe('rows between two heights', () => {
  // Rows 0..3 at 0-10, 10-60, 60-90, 90-140.
  const offsets = [0, 10, 60, 90, 140];
  it.each([
    ['the whole list', -100, 1000, { start: 0, end: 4 }],
    ['a band inside one row', 20, 40, { start: 1, end: 2 }],
    ['a band touching row edges takes no row that merely touches it', 10, 60, { start: 1, end: 2 }],
    ['partly covered rows at both ends', 5, 95, { start: 0, end: 4 }],
    ['a band below the list', 200, 300, { start: 4, end: 4 }],
    ['a band above the list', -300, -100, { start: 0, end: 0 }],
    ['an empty band', 50, 50, { start: 0, end: 0 }],
  ])('%s', (_, top, bottom, range) => {
    expect(rowsBetween(offsets, top, bottom)).toEqual(range);
  });

  it('finds nothing in an empty list', () => {
    expect(rowsBetween([0], 0, 100)).toEqual({ start: 0, end: 0 });
  });
});

describe('rows covering the view', () => {
  // Ten rows of 100 px; the view from 450 to 650, with 100 px to spare on each side.
  const offsets = Array.from({ length: 11 }, (_, i) => i * 100);
  it.each([
    ['wide enough on both sides', { start: 2, end: 9 }, true],
    ['exactly the margin', { start: 3, end: 8 }, true],
    ['short of the margin above', { start: 4, end: 9 }, false],
    ['short of the margin below', { start: 2, end: 7 }, false],
    ['from the first row', { start: 0, end: 8 }, true],
    ['to the last row', { start: 3, end: 10 }, true],
    ['rows elsewhere', { start: 0, end: 2 }, false],
    ['no rows', { start: 0, end: 0 }, false],
  ])('%s', (_, range, covered) => {
    expect(coversView(offsets, range, 450, 650, 100)).toBe(covered);
  });

  it('an empty list is covered by nothing', () => {
    expect(coversView([0], { start: 0, end: 0 }, 0, 600, 100)).toBe(true);
  });
});

describe('drawn runs', () => {
  it.each([
    ['the range alone', { start: 3, end: 6 }, [], [{ start: 3, end: 6 }]],
    [
      'far pinned rows as runs of their own, in order',
      { start: 3, end: 6 },
      [9, 0],
      [
        { start: 0, end: 1 },
        { start: 3, end: 6 },
        { start: 9, end: 10 },
      ],
    ],
    [
      'pinned rows next to the range joined to it',
      { start: 3, end: 6 },
      [2, 6, 4],
      [{ start: 2, end: 7 }],
    ],
    ['rows outside the list dropped', { start: 8, end: 14 }, [-1, 10, 12], [{ start: 8, end: 10 }]],
    ['an empty range with a pinned row', { start: 0, end: 0 }, [9], [{ start: 9, end: 10 }]],
  ])('%s', (_, range, pinned, runs) => {
    expect(drawnRuns(10, range, pinned)).toEqual(runs);
  });
});

describe('nearest row', () => {
  it.each([
    ['one inside the range', [1, 5, 30], 5],
    ['the closer one outside', [0, 22], 22],
    ['the earlier one on a tie', [2, 21], 2],
    ['none', [], -1],
  ])('%s', (_, candidates, nearest) => {
    expect(nearestRow(candidates, { start: 4, end: 20 })).toBe(nearest);
  });
});
