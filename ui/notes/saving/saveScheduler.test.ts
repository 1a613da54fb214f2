import { afterEach, beforeEach, describe, expect, it, vi, type Mock } from 'vitest';
import { createSaveScheduler, type SendSave } from './saveScheduler';

const doc = (text: string) => [{ type: 'p', children: [{ text }] }];

let sent: [unknown, unknown][];
let send: Mock<SendSave>;

beforeEach(() => {
  vi.useFakeTimers();
  sent = [];
  send = vi.fn((id: unknown, value: unknown) => {
    sent.push([id, value]);
    return Promise.resolve({ Status: 200 });
  });
});
afterEach(() => vi.useRealTimers());

describe('the save timer', () => {
  it('ten seconds of typing give one save, one second after the last key', () => {
    const saves = createSaveScheduler(send);
    let text = '';
    for (let ms = 0; ms < 10_000; ms += 100) {
      text += 'a';
      saves.schedule(7, doc(text));
      vi.advanceTimersByTime(100);
    }
    expect(sent).toEqual([]);
    vi.advanceTimersByTime(899);
    expect(sent).toEqual([]);
    vi.advanceTimersByTime(1);
    expect(sent).toEqual([[7, doc(text)]]);
    vi.advanceTimersByTime(5000);
    expect(send).toHaveBeenCalledTimes(1);
  });

  it('switching documents within a second saves the edit under the first view_id', () => {
    const saves = createSaveScheduler(send);
    saves.schedule(1, doc('first edit'));
    vi.advanceTimersByTime(400);
    // The second document's editor opens and places its cursor: a notification of its own.
    saves.schedule('2', doc('second, unchanged'));
    vi.advanceTimersByTime(600);
    expect(sent).toEqual([[1, doc('first edit')]]);
    vi.advanceTimersByTime(400);
    expect(sent).toEqual([
      [1, doc('first edit')],
      ['2', doc('second, unchanged')],
    ]);
  });

  it('a selection-only change saves the unchanged content', () => {
    const saves = createSaveScheduler(send);
    const unchanged = doc('same');
    saves.schedule(3, unchanged);
    vi.advanceTimersByTime(1000);
    saves.schedule(3, unchanged);
    vi.advanceTimersByTime(1000);
    expect(sent).toEqual([
      [3, unchanged],
      [3, unchanged],
    ]);
  });

  it('a failed save is not retried; the next change sends the whole document again', async () => {
    send.mockImplementationOnce(() => Promise.reject(new Error('服务器错误')));
    const saves = createSaveScheduler(send);
    saves.schedule(4, doc('ab'));
    await vi.advanceTimersByTimeAsync(1000);
    await vi.advanceTimersByTimeAsync(10_000);
    expect(send).toHaveBeenCalledTimes(1);
    saves.schedule(4, doc('abc'));
    await vi.advanceTimersByTimeAsync(1000);
    expect(send).toHaveBeenLastCalledWith(4, doc('abc'));
  });

  it('flush sends every waiting save at once, once, and waits for the answers', async () => {
    const answers: (() => void)[] = [];
    send.mockImplementation(
      (id: unknown, value: unknown) =>
        new Promise<void>((resolve) => {
          sent.push([id, value]);
          answers.push(resolve);
        }),
    );
    const saves = createSaveScheduler(send);
    saves.schedule(1, doc('one'));
    saves.schedule(2, doc('two'));
    let done = false;
    const flushing = saves.flush().then(() => (done = true));
    expect(sent.map(([id]) => id)).toEqual([1, 2]);
    await Promise.resolve();
    expect(done).toBe(false);
    answers[0]();
    await Promise.resolve();
    expect(done).toBe(false);
    answers[1]();
    await flushing;
    expect(saves.pendingIds()).toEqual([]);
    vi.advanceTimersByTime(2000);
    expect(sent).toHaveLength(2);
  });

  it('flush through another sender (the page ending) leaves the normal sender unused', async () => {
    const other = vi.fn(() => Promise.resolve());
    const saves = createSaveScheduler(send);
    saves.schedule(9, doc('x'));
    await saves.flush(other);
    expect(other).toHaveBeenCalledWith(9, doc('x'));
    expect(send).not.toHaveBeenCalled();
  });

  it('discard drops the waiting save of one document only', () => {
    const saves = createSaveScheduler(send);
    saves.schedule(1, doc('gone'));
    saves.schedule(2, doc('kept'));
    saves.discard(1);
    vi.advanceTimersByTime(1000);
    expect(sent).toEqual([[2, doc('kept')]]);
  });
});
