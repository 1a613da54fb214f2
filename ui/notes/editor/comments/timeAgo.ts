const MINUTE = 60_000;
const HOUR = 60 * MINUTE;
const DAY = 24 * HOUR;
const MONTH = 30 * DAY;
const YEAR = 365 * DAY;

const count = (n: number, unit: string) => `${n} ${unit}${n === 1 ? '' : 's'}`;

/** How long ago `then` was, in words, followed by " ago" ("3 minutes ago"). */
export function timeAgo(then: number, now: number): string {
  const elapsed = Math.max(0, now - then);
  let span: string;
  if (elapsed < MINUTE) span = 'less than a minute';
  else if (elapsed < HOUR) span = count(Math.floor(elapsed / MINUTE), 'minute');
  else if (elapsed < DAY) span = `about ${count(Math.floor(elapsed / HOUR), 'hour')}`;
  else if (elapsed < MONTH) span = count(Math.floor(elapsed / DAY), 'day');
  else if (elapsed < YEAR) span = count(Math.floor(elapsed / MONTH), 'month');
  else span = `about ${count(Math.floor(elapsed / YEAR), 'year')}`;
  return `${span} ago`;
}
