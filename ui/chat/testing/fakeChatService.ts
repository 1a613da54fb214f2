import { CanceledError, type AxiosAdapter, type InternalAxiosRequestConfig } from 'axios';
import { http } from '../../core/request';

// A stand-in for the service under the request wrapper: replies come from `answer`, which may
// return a promise to hold a request back; an aborted request fails as axios cancels it.

export interface ChatCall {
  path: string;
  body: unknown;
}

export interface Deferred<T> {
  promise: Promise<T>;
  resolve: (value: T) => void;
}

export function deferred<T>(): Deferred<T> {
  let resolve!: (value: T) => void;
  const promise = new Promise<T>((r) => (resolve = r));
  return { promise, resolve };
}

export function fakeChatService(answer: (path: string, body: unknown) => unknown) {
  const calls: ChatCall[] = [];
  const previous = http.defaults.adapter;
  const adapter: AxiosAdapter = async (config: InternalAxiosRequestConfig) => {
    const path = new URL(config.url ?? '', 'http://interface.test').pathname;
    const body =
      typeof config.data === 'string' && config.data ? JSON.parse(config.data) : undefined;
    calls.push({ path, body });
    const signal = config.signal as AbortSignal | undefined;
    const aborted = new Promise<never>((_, reject) => {
      const fail = () => reject(new CanceledError(undefined, undefined, config));
      if (signal?.aborted) fail();
      signal?.addEventListener?.('abort', fail);
    });
    const reply = await Promise.race([Promise.resolve(answer(path, body)), aborted]);
    return { data: JSON.stringify(reply), status: 200, statusText: 'OK', headers: {}, config };
  };
  http.defaults.adapter = adapter;
  return {
    calls,
    /** The calls to paths ending in `suffix`. */
    to: (suffix: string) => calls.filter((c) => c.path.endsWith(suffix)),
    restore() {
      http.defaults.adapter = previous;
    },
  };
}
