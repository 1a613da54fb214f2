import { describe, expect, it } from 'vitest';
import type { UnknownAction } from '@reduxjs/toolkit';
import reducer, {
  fillOlderMessages,
  initialChatState,
  olderReadFailed,
  olderReadStarted,
  setActiveChatId,
  setMessages,
  unloadedCount,
  unloadedRecords,
  type MessageRecord,
} from '../chatSlice';
import { olderFilledIn, olderNotice } from './olderMessages';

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

describe('the row about the older messages', () => {
  const [a, b, c] = [record(1), record(2), record(3)];
  const opened = { ...initialChatState, activeChatId: 5, messages: [...unloadedRecords(2), c] };
  const quiet = (read: string) => olderReadStarted({ chat_id: 5, read, asked: false });
  const asked = (read: string) => olderReadStarted({ chat_id: 5, read, asked: true });
  const failed = (read: string) => olderReadFailed({ read });
  const filled = fillOlderMessages({ chat_id: 5, records: [a, b] });

  it.each<[string, UnknownAction[], 'failed' | 'loading' | null, boolean]>([
    ['the read on opening shows nothing', [quiet('r1')], null, false],
    ['its failure shows the row', [quiet('r1'), failed('r1')], 'failed', false],
    ['read again: loading', [quiet('r1'), failed('r1'), asked('r2')], 'loading', false],
    ['read again: filled', [quiet('r1'), failed('r1'), asked('r2'), filled], null, true],
    [
      'read again, failing again',
      [quiet('r1'), failed('r1'), asked('r2'), failed('r2')],
      'failed',
      false,
    ],
    ['a replaced read failing late', [quiet('r1'), asked('r2'), failed('r1')], 'loading', false],
    ['filled before its failure is known', [quiet('r1'), filled, failed('r1')], null, true],
    ['switched away', [quiet('r1'), failed('r1'), setActiveChatId(6)], null, false],
    [
      'switched away and back: read anew',
      [quiet('r1'), failed('r1'), setActiveChatId(6), setActiveChatId(5), quiet('r2')],
      null,
      false,
    ],
    [
      'the open conversation has nothing older',
      [quiet('r1'), failed('r1'), setMessages([c])],
      null,
      true,
    ],
  ])('%s', (_, actions, notice, nothingWaiting) => {
    const state = actions.reduce(reducer, opened);
    expect(olderNotice(state)).toBe(notice);
    expect(unloadedCount(state.messages) === 0).toBe(nothingWaiting);
  });
});
