import { UNLOADED_MEMBER, type MessageRecord } from '../chatSlice';

/**
 * Whether `after` is `before` with some of its stand-ins for older messages read in: the same
 * length, and every record that was already there the same record at the same place.
 */
export function olderFilledIn(
  before: readonly MessageRecord[],
  after: readonly MessageRecord[],
): boolean {
  if (before === after || before.length !== after.length) return false;
  let filled = false;
  for (let i = 0; i < before.length; i++) {
    if (before[i] === after[i]) continue;
    if (!(UNLOADED_MEMBER in before[i]) || UNLOADED_MEMBER in after[i]) return false;
    filled = true;
  }
  return filled;
}
