/** Narrowest a column may be dragged to, in px. */
export const MIN_COLUMN_WIDTH = 48;

/**
 * The stored `colSizes` after the border right of column `index` was dragged by `dx` px. Only that
 * column changes width (never below the minimum); every other column keeps the width it is shown
 * with, so automatic columns (0 or missing) are fixed at their measured width rather than jumping.
 */
export function columnWidthsAfterDrag(
  stored: readonly number[] | undefined,
  measured: readonly number[],
  index: number,
  dx: number,
): number[] {
  const widths = measured.map((w, k) => {
    const own = stored?.[k];
    return Math.round(own && own > 0 ? Math.max(own, MIN_COLUMN_WIDTH) : w);
  });
  if (index < 0 || index >= widths.length) return widths;
  widths[index] = Math.max(MIN_COLUMN_WIDTH, Math.round(widths[index] + dx));
  return widths;
}

/** The first grid column of each cell of a row, given the cells' column spans. */
export function columnStarts(colSpans: readonly (number | undefined)[]): number[] {
  let at = 0;
  return colSpans.map((span) => {
    const start = at;
    at += span && span > 1 ? span : 1;
    return start;
  });
}

/**
 * The width of every grid column from a row's measured cells: a cell spanning several columns
 * shares its width among them evenly.
 */
export function measuredColumns(cells: readonly { width: number; colSpan?: number }[]): number[] {
  const out: number[] = [];
  for (const cell of cells) {
    const span = cell.colSpan && cell.colSpan > 1 ? cell.colSpan : 1;
    for (let k = 0; k < span; k++) out.push(cell.width / span);
  }
  return out;
}
