import toast from 'react-hot-toast';

/** Every service reply body: the outcome plus payload members named per call. */
export interface Envelope {
  Status?: unknown;
  Message?: string;
  [member: string]: unknown;
}

export interface RequestOptions {
  method?: string;
  headers?: Record<string, string>;
  body?: string;
  signal?: AbortSignal;
}

const REQUEST_TIMEOUT_MS = 300_000;
const EXPIRED_LOGIN_RELOAD_MS = 1500;
/** Removed together when a sign-in ends, in this order. */
export const SIGN_IN_KEYS = ['token', 'deviceid', 'tel', 'userInfo'] as const;

/** One call as it goes on the wire. */
export interface Transfer {
  url: string;
  method: string;
  headers: Record<string, string>;
  body?: string;
  /** Fires when the caller cancels or the time-out passes. */
  signal: AbortSignal;
}

/** What came back: any HTTP status, the body as text. */
export interface Reply {
  status: number;
  text: string;
}

/**
 * A call that did not come back with a 2xx reply. The messages are those users and the service's
 * logs have always seen for these cases, so they stay word for word.
 */
export class RequestError extends Error {
  constructor(
    message: string,
    readonly code: 'ERR_BAD_RESPONSE' | 'ERR_NETWORK' | 'ECONNABORTED' | 'ERR_CANCELED',
    readonly status?: number,
  ) {
    super(message);
    this.name = code === 'ERR_CANCELED' ? 'CanceledError' : 'RequestError';
  }

  static canceled() {
    return new RequestError('canceled', 'ERR_CANCELED');
  }
}

async function fetchTransfer({ url, method, headers, body, signal }: Transfer): Promise<Reply> {
  const reply = await fetch(url, { method, headers, body, signal });
  return { status: reply.status, text: await reply.text() };
}

// The wire is replaceable so tests can answer calls in memory.
export const http = { transfer: fetchTransfer };

// A body on GET or HEAD is not sent (fetch refuses one outright).
function bodyFor(method: string, body: string | undefined): string | undefined {
  const upper = method.toUpperCase();
  return upper === 'GET' || upper === 'HEAD' ? undefined : body;
}

/**
 * Runs one transfer with the time-out and the caller's signal. Rejects with a RequestError:
 * a non-2xx status, no connection, the time-out, or the caller's cancellation.
 */
async function send(
  address: string,
  options: RequestOptions,
  headers: Record<string, string>,
): Promise<string> {
  const method = options.method ?? 'GET';
  const callerSignal = options.signal;
  if (callerSignal?.aborted) throw RequestError.canceled();
  const stop = new AbortController();
  let timedOut = false;
  const timer = setTimeout(() => {
    timedOut = true;
    stop.abort();
  }, REQUEST_TIMEOUT_MS);
  const cancel = () => stop.abort();
  callerSignal?.addEventListener('abort', cancel);
  // Some transfers do not end when their signal fires; the call ends at once all the same.
  const stopped = new Promise<never>((_, reject) => {
    stop.signal.addEventListener('abort', () =>
      reject(
        timedOut
          ? new RequestError(`timeout of ${REQUEST_TIMEOUT_MS}ms exceeded`, 'ECONNABORTED')
          : RequestError.canceled(),
      ),
    );
  });
  try {
    let reply: Reply;
    try {
      reply = await Promise.race([
        http.transfer({
          url: address,
          method,
          headers,
          body: bodyFor(method, options.body),
          signal: stop.signal,
        }),
        stopped,
      ]);
    } catch (error) {
      if (error instanceof RequestError) throw error;
      throw new RequestError('Network Error', 'ERR_NETWORK');
    }
    if (reply.status < 200 || reply.status >= 300) {
      throw new RequestError(
        `Request failed with status code ${reply.status}`,
        'ERR_BAD_RESPONSE',
        reply.status,
      );
    }
    return reply.text;
  } finally {
    clearTimeout(timer);
    callerSignal?.removeEventListener('abort', cancel);
  }
}

// Loads an address as a new document; replaceable in tests (jsdom cannot navigate).
export const documentLoader = {
  load(address: string) {
    window.location.assign(address);
  },
};

function storedCredential(key: string): string | null {
  const value = localStorage.getItem(key);
  return value ? value : null;
}

// Header names are case-insensitive on the wire: setting one replaces any spelling of it.
function setHeader(headers: Record<string, string>, name: string, value: string) {
  for (const existing of Object.keys(headers)) {
    if (existing.toLowerCase() === name.toLowerCase()) delete headers[existing];
  }
  headers[name] = value;
}

/** The headers of a service request: JSON, the caller's own, then the stored credentials. */
export function buildHeaders(callerHeaders?: Record<string, string>): Record<string, string> {
  const headers: Record<string, string> = { 'Content-Type': 'application/json' };
  for (const [name, value] of Object.entries(callerHeaders ?? {})) setHeader(headers, name, value);
  const token = storedCredential('token');
  const deviceid = storedCredential('deviceid');
  const tel = storedCredential('tel');
  if (token) setHeader(headers, 'Authorization', `Bearer ${token}`);
  if (deviceid) setHeader(headers, 'deviceid', deviceid);
  if (tel) setHeader(headers, 'tel', tel);
  return headers;
}

function parseBody(text: string): unknown {
  try {
    return JSON.parse(text);
  } catch {
    return text;
  }
}

function statusOf(body: unknown): unknown {
  return body !== null && typeof body === 'object' ? (body as Envelope).Status : undefined;
}

function messageOf(body: unknown): string {
  const message = body !== null && typeof body === 'object' ? (body as Envelope).Message : '';
  return typeof message === 'string' ? message : '';
}

function endSignIn() {
  for (const key of SIGN_IN_KEYS) localStorage.removeItem(key);
  setTimeout(() => documentLoader.load('/login'), EXPIRED_LOGIN_RELOAD_MS);
}

// The wrapper's calls have always asked for JSON or text first; the caller's own Accept wins.
function withAccept(headers: Record<string, string>): Record<string, string> {
  if (Object.keys(headers).some((name) => name.toLowerCase() === 'accept')) return headers;
  return { Accept: 'application/json, text/plain, */*', ...headers };
}

/**
 * Sends one service request with the stored credentials and unwraps the reply envelope.
 * Fulfils with the envelope for Status 200 and 403; every other outcome has been shown as an
 * error toast (except a cancellation) and rejects.
 */
export async function request(address: string, options: RequestOptions = {}): Promise<Envelope> {
  let text: string;
  try {
    text = await send(address, options, withAccept(buildHeaders(options.headers)));
  } catch (error) {
    if (
      (error instanceof RequestError && error.code === 'ERR_CANCELED') ||
      options.signal?.aborted
    ) {
      console.log('请求被取消', (error as Error).message);
      throw error;
    }
    toast.error((error as Error).message);
    console.error('请求出错:', error);
    throw error;
  }

  return unwrapEnvelope(parseBody(text));
}

/**
 * The checks of a reply envelope that came back: Status 200 and 403 pass; 400, 401 (which ends
 * the sign-in) and any other status are shown as an error toast and thrown. For service replies
 * read without this wrapper (the chat's streamed answers).
 */
export function unwrapEnvelope(body: unknown): Envelope {
  const status = statusOf(body);
  const message = messageOf(body);
  // Compared as a number: the text "200" is not a success.
  if (status === 200 || status === 403) return body as Envelope;
  if (status === 400) {
    const text400 = message || '请求参数错误';
    toast.error(text400);
    throw new Error(text400);
  }
  if (status === 401) {
    toast.error(message || '登录已过期，请重新登录');
    endSignIn();
    throw new Error(message || '登录已过期');
  }
  const failure = message || '服务器错误';
  toast.error(failure);
  throw new Error(failure);
}

/** The message of a failure raised by `request`, or of anything else thrown. */
export function errorMessage(error: unknown): string {
  if (error instanceof Error) return error.message;
  return typeof error === 'string' ? error : '';
}
