// The one module that talks to the desktop host. The host's page script installs
// `window.__TESSARO__` before any page script runs; in a plain browser (tests, development)
// it is absent and every call here degrades without throwing:
//   - operations log an error and return a rejected promise, so callers take their usual
//     failure path (e.g. the window controls log "Window control error:");
//   - listening logs an error and resolves with an unlisten function that does nothing, since
//     no host event can ever arrive.

export interface HostBridge {
  invoke(name: string, args?: Record<string, unknown>): Promise<unknown>;
  listen(event: string, handler: (payload: unknown) => void): Promise<number>;
  unlisten(id: number): Promise<unknown>;
}

declare global {
  interface Window {
    __TESSARO__?: HostBridge;
  }
}

export class HostUnavailableError extends Error {
  constructor(what: string) {
    super(`no desktop host: ${what}`);
    this.name = 'HostUnavailableError';
  }
}

function bridge(): HostBridge | undefined {
  return typeof window === 'undefined' ? undefined : window.__TESSARO__;
}

export function hasHost(): boolean {
  return bridge() !== undefined;
}

/** Calls a host operation by name; never throws synchronously. */
export function invokeHost<T = unknown>(name: string, args?: Record<string, unknown>): Promise<T> {
  const host = bridge();
  if (!host) {
    const error = new HostUnavailableError(name);
    console.error(error.message);
    return Promise.reject(error);
  }
  try {
    return host.invoke(name, args) as Promise<T>;
  } catch (error) {
    return Promise.reject(error);
  }
}

export type Unlisten = () => Promise<void>;

/** Subscribes to a host event; resolves with the function that ends the subscription. */
export async function listenHost<T>(
  event: string,
  handler: (payload: T) => void,
): Promise<Unlisten> {
  const host = bridge();
  if (!host) {
    console.error(new HostUnavailableError(`listen ${event}`).message);
    return async () => {};
  }
  const id = await host.listen(event, handler as (payload: unknown) => void);
  return async () => {
    await host.unlisten(id);
  };
}

export const windowControls = {
  isMaximized: () => invokeHost<boolean>('window.is_maximized'),
  maximize: () => invokeHost<void>('window.maximize'),
  unmaximize: () => invokeHost<void>('window.unmaximize'),
  minimize: () => invokeHost<void>('window.minimize'),
  close: () => invokeHost<void>('window.close'),
  startDragging: () => invokeHost<void>('window.start_dragging'),
  toggleMaximize: () => invokeHost<void>('window.toggle_maximize'),
};

/** Hands an address to the system's default handler. */
export function openExternal(path: string): Promise<void> {
  return invokeHost<void>('open', { path });
}

/** Reads a local file through the host; resolves with its bytes in standard base64. */
export function readFileAsBase64(filePath: string): Promise<string> {
  return invokeHost<string>('read_file_as_base64', { filePath });
}

/**
 * Writes `text` to a file the user picks in the system's save dialog, which proposes `fileName`.
 * Resolves with the path written, or null when the user cancelled.
 */
export function saveTextFile(
  fileName: string,
  text: string,
  title?: string,
): Promise<string | null> {
  return invokeHost<string | null>('save_file', { fileName, text, ...(title ? { title } : {}) });
}

interface DropPosition {
  x: number;
  y: number;
}

export interface FileDropHandlers {
  onEnter?: (payload: { paths: string[]; position: DropPosition }) => void;
  onOver?: (payload: { position: DropPosition }) => void;
  onDrop?: (payload: { paths: string[]; position: DropPosition }) => void;
  onLeave?: () => void;
}

/** Follows files dragged over the window; resolves with one function that stops all four. */
export async function listenFileDrops(handlers: FileDropHandlers): Promise<Unlisten> {
  const settled = await Promise.allSettled([
    handlers.onEnter ? listenHost('drag-enter', handlers.onEnter) : null,
    handlers.onOver ? listenHost('drag-over', handlers.onOver) : null,
    handlers.onDrop ? listenHost('drag-drop', handlers.onDrop) : null,
    handlers.onLeave ? listenHost('drag-leave', () => handlers.onLeave?.()) : null,
  ]);
  const unlistens = settled.flatMap((r) => (r.status === 'fulfilled' && r.value ? [r.value] : []));
  const stopAll: Unlisten = async () => {
    await Promise.all(unlistens.map((unlisten) => unlisten()));
  };
  const failure = settled.find((r) => r.status === 'rejected');
  if (failure) {
    // Leave no half-subscribed set behind.
    await stopAll();
    throw failure.reason;
  }
  return stopAll;
}
