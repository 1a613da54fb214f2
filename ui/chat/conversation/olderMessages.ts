import { UNLOADED_MEMBER, unloadedCount, type ChatState, type MessageRecord } from '../chatSlice';

/** What the space of the older messages shows at its bottom edge: nothing, or this row. */
export type OlderNotice = 'failed' | 'loading' | null;

/**
 * The row for the open conversation's older messages: their read failed, or it runs again at
 * the reader's request. The quiet read on opening shows nothing, and neither does a read for a
 * conversation no longer open or one with nothing left to read.
 */
export function olderNotice({
  activeChatId,
  messages,
  olderRead,
}: Pick<ChatState, 'activeChatId' | 'messages' | 'olderRead'>): OlderNotice {
  if (!olderRead || olderRead.chat_id !== activeChatId || unloadedCount(messages) === 0) {
    return null;
  }
  if (olderRead.status === 'failed') return 'failed';
  return olderRead.status === 'asked' ? 'loading' : null;
}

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
