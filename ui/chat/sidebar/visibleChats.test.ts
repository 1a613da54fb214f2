import { describe, expect, it } from 'vitest';
import type { ChatSummary } from '../chatSlice';
import { limitAfterScroll, visibleChats } from './visibleChats';

const chats: ChatSummary[] = [
  { chat_id: 1, chat_title: 'Rust 入门' },
  { chat_id: 2, chat_title: 'rusty nails' },
  { chat_id: 3, chat_title: '晚饭' },
];

describe('visible conversations', () => {
  it.each([
    { search: [], filter: '', ids: [1, 2, 3] },
    { search: [], filter: 'RUST', ids: [1, 2] },
    { search: [3, 1, 3], filter: '', ids: [1, 3] },
    { search: [2], filter: '晚', ids: [] },
    { search: [], filter: 'zzz', ids: [] },
  ])('search $search, filter "$filter" → $ids', ({ search, filter, ids }) => {
    expect(visibleChats(chats, search, filter).map((c) => c.chat_id)).toEqual(ids);
  });

  it.each([
    { name: 'far from the bottom', limit: 100, total: 5000, top: 0, expected: 100 },
    { name: 'near the bottom', limit: 100, total: 5000, top: 3500, expected: 150 },
    { name: 'not past 1000 for a short list', limit: 990, total: 200, top: 3500, expected: 1000 },
    {
      name: 'not past the list when it is longer than 1000',
      limit: 1000,
      total: 1020,
      top: 3500,
      expected: 1020,
    },
  ])('$name', ({ limit, total, top, expected }) => {
    expect(
      limitAfterScroll(limit, total, { scrollTop: top, scrollHeight: 4000, clientHeight: 400 }),
    ).toBe(expected);
  });
});
