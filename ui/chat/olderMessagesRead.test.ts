import toast from 'react-hot-toast';
import { afterEach, beforeEach, describe, expect, it, vi } from 'vitest';
import { makeStore } from '../app/store';
import { documentLoader } from '../core/request';
import { selectChat } from './chatOperations';
import { setActiveChatId, unloadedCount } from './chatSlice';
import { olderNotice } from './conversation/olderMessages';
import { OLDER_RETRY_DELAY_MS, retryOlderMessages } from './olderMessagesRead';
import { deferred } from '../test/deferred';
import { fakeWrapperService } from '../test/fakeService';
import { chatPreload, storedMessages } from './testing/chatState';

let service: ReturnType<typeof fakeWrapperService> | undefined;
beforeEach(() => {
  vi.useFakeTimers({ shouldAdvanceTime: true });
  vi.spyOn(toast, 'error');
  vi.spyOn(console, 'error').mockImplementation(() => {});
  vi.spyOn(documentLoader, 'load').mockImplementation(() => {});
});
afterEach(() => {
  service?.restore();
  service = undefined;
  vi.useRealTimers();
  vi.restoreAllMocks();
  localStorage.clear();
});

/** An older read's answer: a reply body, a promise of one, or `no connection`. */
type Answer = unknown;
const NO_CONNECTION = Symbol('no connection');

/**
 * A conversation of 100 messages whose newest 40 are read on opening; the older reads are
 * answered in turn from `older` (the last answer repeats).
 */
function serviceAnswering(older: Answer[]) {
  let reads = 0;
  service = fakeWrapperService((_, body) => {
    const { chat_id, limit } = body as { chat_id: number; limit?: number };
    if (chat_id !== 2) return { Status: 200, Result: storedMessages(0, 2), message_count: 2 };
    if (limit !== undefined)
      return { Status: 200, Result: storedMessages(60, 100), message_count: 100 };
    const answer = older[Math.min(reads++, older.length - 1)];
    if (answer === NO_CONNECTION) throw new TypeError('Failed to fetch');
    return answer;
  });
  return service;
}

const olderReads = () =>
  service!.calls.filter((c) => (c.body as object) && 'before_idx' in (c.body as object));
const FILLED = { Status: 200, Result: storedMessages(0, 60), message_count: 100 };

async function opened(older: Answer[]) {
  serviceAnswering(older);
  const store = makeStore(chatPreload({ activeChatId: 1 }));
  await store.dispatch(selectChat(2));
  const notice = () => olderNotice(store.getState().chat);
  const waiting = () => unloadedCount(store.getState().chat.messages);
  return { store, notice, waiting };
}

describe('reading the older messages again', () => {
  it('a refusal shows the row at once; read again, it loads and fills them in place', async () => {
    const again = deferred<unknown>();
    const { store, notice, waiting } = await opened([
      { Status: 500, Message: '出错了' },
      again.promise,
    ]);
    await vi.waitFor(() => expect(notice()).toBe('failed'));
    expect(olderReads()).toHaveLength(1);
    expect(waiting()).toBe(60);

    const retrying = store.dispatch(retryOlderMessages());
    expect(notice()).toBe('loading');
    expect(olderReads().map((c) => c.body)).toEqual([
      { chat_id: 2, before_idx: 60 },
      { chat_id: 2, before_idx: 60 },
    ]);
    again.resolve(FILLED);
    await retrying;
    expect(notice()).toBeNull();
    expect(store.getState().chat.messages).toEqual(storedMessages(0, 100));
  });

  it('read again and failing again shows the row again, with no read of its own after', async () => {
    const { store, notice } = await opened([{ Status: 500 }, NO_CONNECTION]);
    await vi.waitFor(() => expect(notice()).toBe('failed'));
    await store.dispatch(retryOlderMessages());
    expect(notice()).toBe('failed');
    await vi.advanceTimersByTimeAsync(OLDER_RETRY_DELAY_MS * 4);
    expect(olderReads()).toHaveLength(2);
  });

  it('no connection on opening: tried once more after a pause, quietly', async () => {
    const { notice, waiting } = await opened([NO_CONNECTION, FILLED]);
    await vi.waitFor(() => expect(olderReads()).toHaveLength(1));
    expect(notice()).toBeNull();
    await vi.advanceTimersByTimeAsync(OLDER_RETRY_DELAY_MS);
    await vi.waitFor(() => expect(waiting()).toBe(0));
    expect(olderReads()).toHaveLength(2);
    expect(notice()).toBeNull();
  });

  it('no connection twice: the row shows after the second try, and nothing more is read', async () => {
    const { notice } = await opened([NO_CONNECTION]);
    await vi.advanceTimersByTimeAsync(OLDER_RETRY_DELAY_MS);
    await vi.waitFor(() => expect(notice()).toBe('failed'));
    await vi.advanceTimersByTimeAsync(OLDER_RETRY_DELAY_MS * 4);
    expect(olderReads()).toHaveLength(2);
  });

  it('a sign-in that ended is not read again', async () => {
    localStorage.setItem('token', 't');
    const { notice } = await opened([{ Status: 401, Message: '登录已过期' }]);
    await vi.waitFor(() => expect(notice()).toBe('failed'));
    await vi.advanceTimersByTimeAsync(OLDER_RETRY_DELAY_MS * 4);
    expect(olderReads()).toHaveLength(1);
    expect(localStorage.getItem('token')).toBeNull();
  });

  it('a conversation switched away from during the pause is not read again', async () => {
    const { store, notice } = await opened([NO_CONNECTION, FILLED]);
    await vi.waitFor(() => expect(olderReads()).toHaveLength(1));
    store.dispatch(setActiveChatId(3));
    await vi.advanceTimersByTimeAsync(OLDER_RETRY_DELAY_MS * 4);
    expect(olderReads()).toHaveLength(1);
    expect(notice()).toBeNull();
  });

  it('a reply that does not fit the space is a failure, not a loading row forever', async () => {
    const { store, notice, waiting } = await opened([
      { Status: 500 },
      { Status: 200, Result: storedMessages(0, 10) },
    ]);
    await vi.waitFor(() => expect(notice()).toBe('failed'));
    await store.dispatch(retryOlderMessages());
    expect(notice()).toBe('failed');
    expect(waiting()).toBe(60);
  });
});
