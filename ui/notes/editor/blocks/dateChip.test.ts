import { describe, expect, it } from 'vitest';
import { dateLabel, monthGrid, storedDate } from './dateChip';

const now = new Date(2026, 11, 15, 18, 0);

describe('date chip', () => {
  it.each([
    ['Tue Dec 15 2026', 'Today'],
    ['Mon Dec 14 2026', 'Yesterday'],
    ['Wed Dec 16 2026', 'Tomorrow'],
    ['Thu Jan 01 2026', 'January 1, 2026'],
    ['', 'Pick a date'],
    [undefined, 'Pick a date'],
    ['not a date', 'Pick a date'],
  ])('%j shows %j', (date, label) => {
    expect(dateLabel(date, now, 'en-US')).toBe(label);
  });

  it('stores a day as weekday, month, two-digit day and year', () => {
    expect(storedDate(new Date(2026, 0, 5))).toBe('Mon Jan 05 2026');
  });

  it('lays a month out in weeks starting on Sunday', () => {
    const weeks = monthGrid(2026, 11);
    expect(weeks[0].slice(0, 2)).toEqual([null, null]);
    expect(weeks[0][2]?.getDate()).toBe(1);
    expect(weeks.flat().filter(Boolean)).toHaveLength(31);
    expect(weeks.every((w) => w.length === 7)).toBe(true);
  });
});
