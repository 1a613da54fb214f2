import { describe, expect, it } from 'vitest';
import reducer, {
  fillOlderMessages,
  initialChatState,
  unloadedCount,
  unloadedRecords,
  type MessageRecord,
} from '../chatSlice';
import { olderFilledIn } from './olderMessages';

const record = (id: number): MessageRecord => ({
  role: 'user',
  message_html: `m${id}`,
  message_id: id,
});

describe('older messages read in place of their space', () => {
  const [s0, s1] = unloadedRecords(2);
  const [a, b, c] = [record(1), record(2), record(3)];
  it.each([
    ['stand-ins read in', [s0, s1, c], [a, b, c], true],
    ['some of them', [s0, s1, c], [s0, b, c], true],
    ['the same list', [s0, s1, c], null, false],
    ['nothing was waiting', [a, b, c], [a, b, record(4)], false],
    ['a message added', [s0, c], [a, c, record(4)], false],
    ['a shown record changed too', [s0, s1, c], [a, b, record(3)], false],
    ['a stand-in replaced by a stand-in', [s0, c], [unloadedRecords(1)[0], c], false],
  ] as const)('%s', (_, before, after, filled) => {
    expect(olderFilledIn(before, after ?? before)).toBe(filled);
  });

  it('fills the stand-ins of the open conversation only, when their number matches', () => {
    const open = { ...initialChatState, activeChatId: 5, messages: [s0, s1, c] };
    const filled = reducer(open, fillOlderMessages({ chat_id: 5, records: [a, b] }));
    expect(filled.messages).toEqual([a, b, c]);
    expect(unloadedCount(filled.messages)).toBe(0);
    for (const [chat_id, records] of [
      [6, [a, b]],
      [5, [a]],
    ] as const) {
      expect(reducer(open, fillOlderMessages({ chat_id, records: [...records] })).messages).toBe(
        open.messages,
      );
    }
  });
});
