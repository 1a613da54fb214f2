import { describe, expect, it } from 'vitest';
import { placePopup } from './placement';

const viewport = { width: 1000, height: 800 };
const size = { width: 200, height: 40 };

describe('pop-up placement', () => {
  it('sits above the selection, centred, 12 px away when there is room', () => {
    const r = placePopup({ left: 400, top: 300, width: 100, height: 20 }, size, viewport, [
      'top',
      'top-start',
      'top-end',
      'bottom-start',
      'bottom-end',
    ]);
    expect(r).toEqual({ top: 248, left: 350, placement: 'top' });
  });

  it('moves below when the selection is at the top of the window', () => {
    const r = placePopup({ left: 400, top: 10, width: 100, height: 20 }, size, viewport, [
      'top',
      'top-start',
      'top-end',
      'bottom-start',
      'bottom-end',
    ]);
    expect(r.placement).toBe('bottom-start');
    expect(r.top).toBe(42);
  });

  it('uses the end alignment near the right edge', () => {
    const r = placePopup({ left: 900, top: 300, width: 60, height: 20 }, size, viewport, [
      'bottom-start',
      'bottom-end',
    ]);
    expect(r).toEqual({ top: 332, left: 760, placement: 'bottom-end' });
  });

  it('stays inside the window when nothing fits', () => {
    const r = placePopup(
      { left: 0, top: 0, width: 10, height: 10 },
      { width: 2000, height: 40 },
      viewport,
      ['top'],
    );
    expect(r.left).toBe(12);
    expect(r.top).toBe(12);
  });
});
