import { afterEach, beforeEach, describe, expect, it, vi } from 'vitest';
import {
  HostUnavailableError,
  invokeHost,
  listenFileDrops,
  openExternal,
  readFileAsBase64,
  windowControls,
  type HostBridge,
} from './host';

beforeEach(() => {
  vi.spyOn(console, 'error').mockImplementation(() => {});
});
afterEach(() => {
  delete window.__TESSARO__;
  vi.restoreAllMocks();
});

describe('without a host', () => {
  it('operations log and reject instead of throwing', async () => {
    const outcome = windowControls.maximize();
    await expect(outcome).rejects.toBeInstanceOf(HostUnavailableError);
    expect(console.error).toHaveBeenCalledWith('no desktop host: window.maximize');
  });

  it('listening resolves with an unlisten that does nothing', async () => {
    const stop = await listenFileDrops({ onDrop: () => {} });
    await expect(stop()).resolves.toBeUndefined();
    expect(console.error).toHaveBeenCalledWith('no desktop host: listen drag-drop');
  });
});

describe('with a host', () => {
  function fakeHost(overrides: Partial<HostBridge> = {}) {
    const handlers = new Map<number, [string, (payload: unknown) => void]>();
    let next = 1;
    const host: HostBridge = {
      invoke: vi.fn(async () => 'ok'),
      listen: vi.fn(async (event, handler) => {
        handlers.set(next, [event, handler]);
        return next++;
      }),
      unlisten: vi.fn(async (id) => handlers.delete(id)),
      ...overrides,
    };
    window.__TESSARO__ = host;
    const emit = (event: string, payload: unknown) => {
      for (const [name, handler] of handlers.values()) if (name === event) handler(payload);
    };
    return { host, handlers, emit };
  }

  it.each([
    ['isMaximized', 'window.is_maximized'],
    ['maximize', 'window.maximize'],
    ['unmaximize', 'window.unmaximize'],
    ['minimize', 'window.minimize'],
    ['close', 'window.close'],
    ['startDragging', 'window.start_dragging'],
    ['toggleMaximize', 'window.toggle_maximize'],
  ] as const)('windowControls.%s calls %s', async (method, name) => {
    const { host } = fakeHost();
    await windowControls[method]();
    expect(host.invoke).toHaveBeenCalledWith(name, undefined);
  });

  it('passes named arguments and the host answer through', async () => {
    const { host } = fakeHost({ invoke: vi.fn(async () => 'AAEC') });
    await expect(readFileAsBase64('/tmp/a.png')).resolves.toBe('AAEC');
    await openExternal('https://example.com');
    expect(host.invoke).toHaveBeenCalledWith('read_file_as_base64', { filePath: '/tmp/a.png' });
    expect(host.invoke).toHaveBeenCalledWith('open', { path: 'https://example.com' });
  });

  it('turns a synchronous bridge failure into a rejection', async () => {
    fakeHost({
      invoke: () => {
        throw new Error('bridge broke');
      },
    });
    await expect(invokeHost('window.close')).rejects.toThrow('bridge broke');
  });

  it('delivers drop events and stops them all at once', async () => {
    const { emit, handlers } = fakeHost();
    const drops: unknown[] = [];
    const leaves: number[] = [];
    const stop = await listenFileDrops({
      onDrop: (p) => drops.push(p),
      onLeave: () => leaves.push(1),
    });
    emit('drag-drop', { paths: ['/a'], position: { x: 1, y: 2 } });
    emit('drag-leave', {});
    expect(drops).toEqual([{ paths: ['/a'], position: { x: 1, y: 2 } }]);
    expect(leaves).toEqual([1]);
    await stop();
    expect(handlers.size).toBe(0);
  });

  it('a failed subscription leaves none of the others behind', async () => {
    const { handlers, host } = fakeHost();
    const listen = host.listen;
    host.listen = vi.fn(async (event, handler) => {
      if (event === 'drag-over') throw new Error('refused');
      return listen(event, handler);
    });
    await expect(
      listenFileDrops({ onEnter: () => {}, onOver: () => {}, onDrop: () => {} }),
    ).rejects.toThrow('refused');
    expect(handlers.size).toBe(0);
  });
});
