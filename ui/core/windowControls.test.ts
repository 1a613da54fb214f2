import { afterEach, describe, expect, it, vi } from 'vitest';
import { makeStore } from '../app/store';
import { setIsMaximized } from './uiSlice';
import { createWindowControlHandlers } from './windowControls';

afterEach(() => vi.restoreAllMocks());

function fakeControls(maximized: boolean, failing: string[] = []) {
  const calls: string[] = [];
  const op =
    <T>(name: string, value: T) =>
    async () => {
      calls.push(name);
      if (failing.includes(name)) throw new Error(`${name} refused`);
      return value;
    };
  return {
    calls,
    controls: {
      isMaximized: op('isMaximized', maximized),
      maximize: op('maximize', undefined),
      unmaximize: op('unmaximize', undefined),
      minimize: op('minimize', undefined),
      close: op('close', undefined),
    },
  };
}

describe('window control handlers', () => {
  it.each([
    { real: false, stored: false, calls: ['isMaximized', 'maximize'], after: true },
    { real: true, stored: true, calls: ['isMaximized', 'unmaximize'], after: false },
    // Maximised another way: the real state decides.
    { real: true, stored: false, calls: ['isMaximized', 'unmaximize'], after: false },
  ])('maximise on a window maximised=$real follows the real state', async (c) => {
    const store = makeStore();
    store.dispatch(setIsMaximized(c.stored));
    const { calls, controls } = fakeControls(c.real);
    await createWindowControlHandlers(store.dispatch, controls).maximize();
    expect(calls).toEqual(c.calls);
    expect(store.getState().ui.isMaximized).toBe(c.after);
  });

  it.each([
    { handler: 'maximize', failing: ['isMaximized'] },
    { handler: 'maximize', failing: ['maximize'] },
    { handler: 'minimize', failing: ['minimize'] },
    { handler: 'close', failing: ['close'] },
  ] as const)('a failing $failing is logged and changes nothing', async (c) => {
    const error = vi.spyOn(console, 'error').mockImplementation(() => {});
    const store = makeStore();
    const before = store.getState();
    const { controls } = fakeControls(false, [...c.failing]);
    await expect(
      createWindowControlHandlers(store.dispatch, controls)[c.handler](),
    ).resolves.toBeUndefined();
    expect(error).toHaveBeenCalledWith('Window control error:', expect.any(Error));
    expect(store.getState()).toBe(before);
  });

  it('without a host every button logs the control error', async () => {
    const error = vi.spyOn(console, 'error').mockImplementation(() => {});
    const store = makeStore();
    await createWindowControlHandlers(store.dispatch).maximize();
    expect(error).toHaveBeenCalledWith('Window control error:', expect.any(Error));
    expect(store.getState().ui.isMaximized).toBe(false);
  });
});
