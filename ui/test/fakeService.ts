import { vi } from 'vitest';
import { http, RequestError, type Reply, type Transfer } from '../core/request';

// In-memory stand-ins for the service: one for calls through the request wrapper (its transfer
// replaced), one for the sign-in calls made with fetch.

interface Call {
  path: string;
  body: unknown;
  headers: Record<string, string>;
}

function pathOf(url: string): string {
  return new URL(url, 'http://interface.test').pathname;
}

function parse(body: unknown): unknown {
  return typeof body === 'string' && body !== '' ? JSON.parse(body) : body;
}

type TransferFn = (transfer: Transfer) => Promise<Reply>;

/**
 * Answers wrapper calls with `answer(path, body)` as the reply body (HTTP 200). The answer may
 * be a promise, to hold a request back; a request aborted meanwhile fails as the wrapper
 * cancels it.
 */
export function fakeWrapperService(
  answer: (path: string, body: unknown) => unknown = () => ({ Status: 200 }),
) {
  const calls: Call[] = [];
  const previous = http.transfer;
  const transfer: TransferFn = async ({ url, body, headers, signal }) => {
    const path = pathOf(url);
    const parsed = parse(body);
    calls.push({ path, body: parsed, headers: { ...headers } });
    const aborted = new Promise<never>((_, reject) => {
      const fail = () => reject(RequestError.canceled());
      if (signal.aborted) fail();
      signal.addEventListener('abort', fail);
    });
    const reply = await Promise.race([Promise.resolve(answer(path, parsed)), aborted]);
    return { status: 200, text: JSON.stringify(reply) };
  };
  http.transfer = transfer;
  return {
    calls,
    /** The calls to paths ending in `suffix`. */
    to: (suffix: string) => calls.filter((c) => c.path.endsWith(suffix)),
    restore() {
      http.transfer = previous;
    },
  };
}

/**
 * Holds the wrapper's requests to `path` until the returned function is called; goes on top of
 * `fakeWrapperService`, whose `restore` removes it too.
 */
export function holdRequests(path: string): () => void {
  const inner = http.transfer;
  let release = () => {};
  const gate = new Promise<void>((resolve) => (release = resolve));
  http.transfer = async (transfer) => {
    if (pathOf(transfer.url) === path) await gate;
    return inner(transfer);
  };
  return release;
}

export interface FetchReply {
  status?: number;
  body: unknown;
}

/** Stubs global fetch; each call's reply comes from `answer` (a string body is sent raw). */
export function fakeFetch(answer: (path: string, body: unknown) => FetchReply) {
  const calls: Call[] = [];
  const stub = vi.fn(async (url: string, init?: RequestInit) => {
    const path = pathOf(url);
    const body = parse(init?.body);
    calls.push({ path, body, headers: { ...(init?.headers as Record<string, string>) } });
    const reply = answer(path, body);
    const text = typeof reply.body === 'string' ? reply.body : JSON.stringify(reply.body);
    return new Response(text, { status: reply.status ?? 200 });
  });
  vi.stubGlobal('fetch', stub);
  return { calls };
}
