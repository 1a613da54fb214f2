import { describe, expect, it } from 'vitest';
import { columnStarts, columnWidthsAfterDrag, measuredColumns } from './tableColumns';

describe('dragging a column border', () => {
  it.each<[string, number[] | undefined, number[], number, number, number[]]>([
    ['widens a stored column', [100, 120, 140], [100, 120, 140], 1, 30, [100, 150, 140]],
    ['narrows a stored column', [100, 120, 140], [100, 120, 140], 0, -40, [60, 120, 140]],
    ['stops at the minimum of 48 px', [100, 120], [100, 120], 0, -500, [48, 120]],
    ['fixes automatic columns at their shown width', undefined, [200.4, 199.6], 0, 10, [210, 200]],
    ['treats 0 as automatic', [0, 150], [180, 150], 1, -20, [180, 130]],
    ['lifts a stored width under the minimum', [20, 100], [48, 100], 1, 5, [48, 105]],
    ['ignores a column that is not there', [100], [100], 3, 10, [100]],
  ])('%s', (_name, stored, measured, index, dx, expected) => {
    expect(columnWidthsAfterDrag(stored, measured, index, dx)).toEqual(expected);
  });

  it('finds each cell its grid column and shares spanned widths', () => {
    expect(columnStarts([undefined, 2, 1])).toEqual([0, 1, 3]);
    expect(measuredColumns([{ width: 100 }, { width: 200, colSpan: 2 }])).toEqual([100, 100, 100]);
  });
});
