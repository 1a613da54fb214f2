import { POST_MAX_WIDTH, POST_MIN_WIDTH } from './xPostSize';

export type MediaKind = 'image' | 'video' | 'post';
export interface WidthLimits {
  min: number;
  max: number;
}

/**
 * How wide a media block may be dragged: at most the page's width; videos at least 100 px,
 * images at least 92 px, posts of X between 300 and 550 px (never wider than the page).
 */
export function widthLimits(kind: MediaKind, pageWidth: number): WidthLimits {
  const page = Math.max(0, Math.floor(pageWidth));
  if (kind === 'post') {
    return { min: Math.min(POST_MIN_WIDTH, page), max: Math.min(POST_MAX_WIDTH, page) };
  }
  const min = kind === 'video' ? 100 : 92;
  return { min: Math.min(min, page), max: page };
}

/**
 * The width after a side handle moved `delta` px from where the drag began: the handle follows
 * the pointer, so a centred block grows on both sides (twice the movement) and the left handle
 * counts leftwards. Whole pixels, within `limits`.
 */
export function resizedWidth({
  initial,
  delta,
  side,
  align,
  limits,
}: {
  initial: number;
  delta: number;
  side: 'left' | 'right';
  align: 'left' | 'center' | 'right';
  limits: WidthLimits;
}): number {
  const factor = (align === 'center' ? 2 : 1) * (side === 'left' ? -1 : 1);
  const width = Math.round(initial + delta * factor);
  return Math.min(limits.max, Math.max(limits.min, width));
}
