import axios, { type AxiosError } from 'axios';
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

export const REQUEST_TIMEOUT_MS = 300_000;
const EXPIRED_LOGIN_RELOAD_MS = 1500;
/** Removed together when a sign-in ends, in this order. */
export const SIGN_IN_KEYS = ['token', 'deviceid', 'tel', 'userInfo'] as const;

// Own axios instance so tests can swap its adapter without touching the global one.
export const http = axios.create();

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

function parseBody(text: unknown): unknown {
  if (typeof text !== 'string') return text;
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

/**
 * Sends one service request with the stored credentials and unwraps the reply envelope.
 * Fulfils with the envelope for Status 200 and 403; every other outcome has been shown as an
 * error toast (except a cancellation) and rejects.
 */
export async function request(address: string, options: RequestOptions = {}): Promise<Envelope> {
  let text: unknown;
  try {
    const reply = await http.request({
      url: address,
      method: options.method ?? 'GET',
      headers: buildHeaders(options.headers),
      data: options.body,
      timeout: REQUEST_TIMEOUT_MS,
      signal: options.signal,
      responseType: 'text',
      // Parse ourselves: a body that is not JSON must stay text.
      transformResponse: [(data: unknown) => data],
    });
    text = reply.data;
  } catch (error) {
    if (axios.isCancel(error) || options.signal?.aborted) {
      console.log('请求被取消', (error as Error).message);
      throw error;
    }
    toast.error((error as AxiosError).message);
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
