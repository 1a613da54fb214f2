type Side = 'top' | 'bottom';
export type Placement = 'top' | 'top-start' | 'top-end' | 'bottom' | 'bottom-start' | 'bottom-end';

export interface Box {
  left: number;
  top: number;
  width: number;
  height: number;
}

/** The rectangle of a placement relative to its anchor, `gap` pixels away. */
function placeAt(anchor: Box, size: { width: number; height: number }, p: Placement, gap: number) {
  const [side, align] = p.split('-') as [Side, 'start' | 'end' | undefined];
  const top = side === 'top' ? anchor.top - gap - size.height : anchor.top + anchor.height + gap;
  const left =
    align === 'start'
      ? anchor.left
      : align === 'end'
        ? anchor.left + anchor.width - size.width
        : anchor.left + anchor.width / 2 - size.width / 2;
  return { top, left };
}

/**
 * Where a pop-up goes: the first of `order` that fits the viewport with `padding` to spare,
 * else the first one moved inside the viewport.
 */
export function placePopup(
  anchor: Box,
  size: { width: number; height: number },
  viewport: { width: number; height: number },
  order: Placement[],
  gap = 12,
  padding = 12,
): { top: number; left: number; placement: Placement } {
  const fits = (r: { top: number; left: number }) =>
    r.top >= padding &&
    r.left >= padding &&
    r.top + size.height <= viewport.height - padding &&
    r.left + size.width <= viewport.width - padding;
  for (const p of order) {
    const r = placeAt(anchor, size, p, gap);
    if (fits(r)) return { ...r, placement: p };
  }
  const r = placeAt(anchor, size, order[0], gap);
  const clamp = (v: number, max: number) => Math.max(padding, Math.min(v, max - padding));
  return {
    top: clamp(r.top, viewport.height - size.height),
    left: clamp(r.left, viewport.width - size.width),
    placement: order[0],
  };
}
