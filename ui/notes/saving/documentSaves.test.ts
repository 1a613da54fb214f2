import { afterEach, beforeEach, describe, expect, it, vi } from 'vitest';
import { finishBeforeLeaving } from '../../core/leaving';
import { makeStore } from '../../app/store';
import { createWindowControlHandlers } from '../../core/windowControls';
import { fakeFetch, fakeWrapperService } from '../../test/fakeService';
import { flushWhenLeaving, sendSaveAsPageEnds } from './documentSaves';
import { createSaveScheduler } from './saveScheduler';

// Saves still waiting when the user leaves: the close button and sign-out wait for them, the
// page's end sends them as keep-alive requests.

const doc = [{ type: 'p', children: [{ text: '最后一句' }] }];
let undo: (() => void) | undefined;

beforeEach(() => {
  localStorage.setItem('token', 't0k');
  localStorage.setItem('tel', '13900000000');
});
afterEach(() => {
  undo?.();
  undo = undefined;
  localStorage.clear();
  vi.unstubAllGlobals();
  vi.useRealTimers();
});

describe('leaving with saves pending', () => {
  it('the close button sends the waiting save and closes only after its answer', async () => {
    const order: string[] = [];
    let answer!: () => void;
    const saves = createSaveScheduler(
      (id) =>
        new Promise<void>((resolve) => {
          order.push(`save ${String(id)}`);
          answer = () => {
            order.push('answered');
            resolve();
          };
        }),
    );
    undo = flushWhenLeaving(saves);
    saves.schedule(4, doc);
    const close = vi.fn(async () => {
      order.push('close');
    });
    const handlers = createWindowControlHandlers(makeStore().dispatch, {
      isMaximized: async () => false,
      maximize: async () => {},
      unmaximize: async () => {},
      minimize: async () => {},
      close,
    });
    const closing = handlers.close();
    await Promise.resolve();
    expect(order).toEqual(['save 4']);
    answer();
    await closing;
    expect(order).toEqual(['save 4', 'answered', 'close']);
  });

  it('a service that never answers delays leaving by the limit only', async () => {
    vi.useFakeTimers();
    const saves = createSaveScheduler(() => new Promise(() => {}));
    undo = flushWhenLeaving(saves);
    saves.schedule(4, doc);
    let left = false;
    void finishBeforeLeaving(5000).then(() => (left = true));
    await vi.advanceTimersByTimeAsync(4999);
    expect(left).toBe(false);
    await vi.advanceTimersByTimeAsync(1);
    expect(left).toBe(true);
  });

  it('the page ending sends the save as a keep-alive request with the credentials', async () => {
    const { calls } = fakeFetch(() => ({ body: { Status: 200 } }));
    const wrapper = fakeWrapperService();
    const saves = createSaveScheduler(() => Promise.reject(new Error('not this way')));
    undo = flushWhenLeaving(saves);
    saves.schedule(4, doc);
    window.dispatchEvent(new Event('pagehide'));
    await vi.waitFor(() => expect(calls).toHaveLength(1));
    wrapper.restore();
    expect(calls[0]).toMatchObject({
      path: '/api/vip/lumo_note/update_document_content',
      body: { view_id: 4, view_content: doc },
      headers: { Authorization: 'Bearer t0k', tel: '13900000000' },
    });
    const init = (fetch as unknown as ReturnType<typeof vi.fn>).mock.calls[0][1] as RequestInit;
    expect(init.keepalive).toBe(true);
    expect(wrapper.calls).toEqual([]);
  });

  it('a save too big for keep-alive still goes out as a plain request', async () => {
    fakeFetch(() => ({ body: { Status: 200 } }));
    const big = [{ type: 'img', url: `data:image/png;base64,${'A'.repeat(70_000)}` }];
    await sendSaveAsPageEnds(4, big);
    const init = (fetch as unknown as ReturnType<typeof vi.fn>).mock.calls[0][1] as RequestInit;
    expect(init.keepalive).toBe(false);
  });
});
