/** The stored form of a day: "Tue Dec 15 2026" (weekday, month, two-digit day, year). */
export const storedDate = (day: Date) => day.toDateString();

const dayStart = (d: Date) => new Date(d.getFullYear(), d.getMonth(), d.getDate()).getTime();

/**
 * What a date chip shows: "Today", "Yesterday" or "Tomorrow" relative to `now`, else the day in
 * the user's locale with the day number, the full month name and the year; "Pick a date" when the
 * chip holds no readable date.
 */
export function dateLabel(date: unknown, now = new Date(), locale?: string): string {
  if (typeof date !== 'string' || date.trim() === '') return 'Pick a date';
  const day = new Date(date);
  if (Number.isNaN(day.getTime())) return 'Pick a date';
  const diff = Math.round((dayStart(day) - dayStart(now)) / 86_400_000);
  if (diff === 0) return 'Today';
  if (diff === -1) return 'Yesterday';
  if (diff === 1) return 'Tomorrow';
  return day.toLocaleDateString(locale, { day: 'numeric', month: 'long', year: 'numeric' });
}

/** The weeks of a month as rows of seven days (Sunday first), null outside the month. */
export function monthGrid(year: number, month: number): (Date | null)[][] {
  const first = new Date(year, month, 1);
  const days = new Date(year, month + 1, 0).getDate();
  const cells: (Date | null)[] = Array(first.getDay()).fill(null);
  for (let d = 1; d <= days; d++) cells.push(new Date(year, month, d));
  while (cells.length % 7) cells.push(null);
  const weeks: (Date | null)[][] = [];
  for (let i = 0; i < cells.length; i += 7) weeks.push(cells.slice(i, i + 7));
  return weeks;
}
