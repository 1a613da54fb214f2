import { afterEach, describe, expect, it, vi } from 'vitest';
import { CLOSE_REQUESTED_EVENT, followCloseRequests } from './closeRequests';
import type { HostBridge } from './host';
import { beforeLeaving } from './leaving';
import { makeStore } from '../app/store';
import { createWindowControlHandlers } from './windowControls';

afterEach(() => {
  delete window.__TESSARO__;
  vi.restoreAllMocks();
});

function fakeHost() {
  const handlers = new Map<number, [string, (payload: unknown) => void]>();
  let next = 1;
  const host: HostBridge = {
    invoke: vi.fn(async () => null),
    listen: vi.fn(async (event, handler) => {
      handlers.set(next, [event, handler]);
      return next++;
    }),
    unlisten: vi.fn(async (id) => handlers.delete(id)),
  };
  window.__TESSARO__ = host;
  const emit = (event: string) => {
    for (const [name, handler] of handlers.values()) if (name === event) handler(null);
  };
  return { host, handlers, emit };
}

describe('close requests from the host', () => {
  it('send pending work before the window is closed', async () => {
    const { host, emit } = fakeHost();
    let finishSave!: () => void;
    const saved = vi.fn();
    const remove = beforeLeaving(
      () =>
        new Promise<void>((resolve) => {
          finishSave = () => {
            saved();
            resolve();
          };
        }),
    );
    try {
      const handlers = createWindowControlHandlers(makeStore().dispatch);
      await followCloseRequests(handlers.close);
      emit(CLOSE_REQUESTED_EVENT);
      await vi.waitFor(() => expect(finishSave).toBeTypeOf('function'));
      await new Promise((r) => setTimeout(r, 20));
      expect(host.invoke).not.toHaveBeenCalledWith('window.close', undefined);

      finishSave();
      await vi.waitFor(() => expect(host.invoke).toHaveBeenCalledWith('window.close', undefined));
      expect(saved).toHaveBeenCalledOnce();
    } finally {
      remove();
    }
  });

  it('stop being answered once unlistened', async () => {
    const { handlers } = fakeHost();
    const close = vi.fn(async () => {});
    const stop = await followCloseRequests(close);
    expect([...handlers.values()].map(([name]) => name)).toEqual([CLOSE_REQUESTED_EVENT]);
    await stop();
    expect(handlers.size).toBe(0);
  });

  it('are not listened to without a host, and nothing is logged', async () => {
    const error = vi.spyOn(console, 'error').mockImplementation(() => {});
    const stop = await followCloseRequests(vi.fn());
    await expect(stop()).resolves.toBeUndefined();
    expect(error).not.toHaveBeenCalled();
  });
});
