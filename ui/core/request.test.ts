import toast from 'react-hot-toast';
import { afterAll, afterEach, beforeAll, beforeEach, describe, expect, it, vi } from 'vitest';
import { startReplyServer, type ReplyServer } from '../test/replyServer';
import { documentLoader, http, request, RequestError } from './request';

let server: ReplyServer;
let toastError: ReturnType<typeof vi.spyOn>;

beforeAll(async () => {
  server = await startReplyServer();
});
afterAll(() => server.close());

beforeEach(() => {
  localStorage.clear();
  server.received.length = 0;
  toastError = vi.spyOn(toast, 'error');
  vi.spyOn(console, 'error').mockImplementation(() => {});
  vi.spyOn(console, 'log').mockImplementation(() => {});
});
afterEach(() => {
  vi.restoreAllMocks();
  vi.useRealTimers();
});

const post = (options: Parameters<typeof request>[1] = {}) =>
  request(`${server.base}/api/vip/x`, { method: 'POST', body: '{"a":1}', ...options });

describe('headers', () => {
  it('sends no credential headers when none are stored', async () => {
    await post();
    const { headers, body, method } = server.received[0];
    expect(method).toBe('POST');
    expect(body).toBe('{"a":1}');
    expect(headers['content-type']).toBe('application/json');
    expect(headers.authorization).toBeUndefined();
    expect(headers.deviceid).toBeUndefined();
    expect(headers.tel).toBeUndefined();
  });

  it('treats empty stored values as absent', async () => {
    localStorage.setItem('token', '');
    localStorage.setItem('deviceid', '');
    localStorage.setItem('tel', '');
    await post();
    expect(server.received[0].headers.authorization).toBeUndefined();
    expect(server.received[0].headers.deviceid).toBeUndefined();
    expect(server.received[0].headers.tel).toBeUndefined();
  });

  it('merges caller headers over the default and under the stored credentials', async () => {
    localStorage.setItem('token', 't0k');
    localStorage.setItem('deviceid', 'dev-1');
    localStorage.setItem('tel', '13800000000');
    await post({
      headers: { 'content-type': 'text/plain', Authorization: 'Bearer caller', 'X-Extra': 'yes' },
    });
    const { headers } = server.received[0];
    expect(headers['content-type']).toBe('text/plain');
    expect(headers.authorization).toBe('Bearer t0k');
    expect(headers.deviceid).toBe('dev-1');
    expect(headers.tel).toBe('13800000000');
    expect(headers['x-extra']).toBe('yes');
  });

  it('keeps a caller Authorization when no token is stored, and defaults to GET', async () => {
    await request(`${server.base}/api/vip/x`, { headers: { Authorization: 'Bearer caller' } });
    expect(server.received[0].method).toBe('GET');
    expect(server.received[0].headers.authorization).toBe('Bearer caller');
  });

  it('reads local storage at every call', async () => {
    await post();
    localStorage.setItem('token', 'later');
    await post();
    expect(server.received[0].headers.authorization).toBeUndefined();
    expect(server.received[1].headers.authorization).toBe('Bearer later');
  });

  it('asks for JSON or text unless the caller names what it accepts', async () => {
    await post();
    await post({ headers: { accept: 'text/csv' } });
    expect(server.received[0].headers.accept).toBe('application/json, text/plain, */*');
    expect(server.received[1].headers.accept).toBe('text/csv');
  });

  it('sends no body with a GET', async () => {
    await request(`${server.base}/api/vip/x`, { body: '{"a":1}' });
    expect(server.received[0]).toMatchObject({ method: 'GET', body: '' });
  });
});

describe('envelopes', () => {
  const cases: {
    name: string;
    status?: number;
    body: string;
    toast: string | null;
    rejects: string | null;
  }[] = [
    { name: '200', body: '{"Status":200,"Chats":[1]}', toast: null, rejects: null },
    {
      name: '403 passes through',
      body: '{"Status":403,"Message":"no"}',
      toast: null,
      rejects: null,
    },
    { name: '400 with message', body: '{"Status":400,"Message":"坏"}', toast: '坏', rejects: '坏' },
    {
      name: '400 without message',
      body: '{"Status":400,"Message":""}',
      toast: '请求参数错误',
      rejects: '请求参数错误',
    },
    {
      name: '500 with message',
      body: '{"Status":500,"Message":"内部"}',
      toast: '内部',
      rejects: '内部',
    },
    { name: 'missing Status', body: '{"Message":""}', toast: '服务器错误', rejects: '服务器错误' },
    {
      name: 'Status "200" as text',
      body: '{"Status":"200"}',
      toast: '服务器错误',
      rejects: '服务器错误',
    },
    { name: 'body not JSON', body: '<html>oops', toast: '服务器错误', rejects: '服务器错误' },
    {
      name: 'HTTP 500',
      status: 500,
      body: '{"Status":200}',
      toast: 'Request failed with status code 500',
      rejects: 'Request failed with status code 500',
    },
    {
      name: 'HTTP 401 is an ordinary failure',
      status: 401,
      body: '{"Status":401}',
      toast: 'Request failed with status code 401',
      rejects: 'Request failed with status code 401',
    },
  ];

  it.each(cases)('$name', async ({ status, body, toast: shown, rejects }) => {
    localStorage.setItem('token', 'keep');
    server.reply(() => ({ status, body }));
    const outcome = post();
    if (rejects === null) {
      await expect(outcome).resolves.toEqual(JSON.parse(body));
    } else {
      await expect(outcome).rejects.toThrow(rejects);
    }
    if (shown === null) expect(toastError).not.toHaveBeenCalled();
    else expect(toastError.mock.calls).toEqual([[shown]]);
    expect(localStorage.getItem('token')).toBe('keep');
  });

  it('401 ends the sign-in and reloads at /login after 1500 ms', async () => {
    vi.useFakeTimers({ toFake: ['setTimeout'] });
    const load = vi.spyOn(documentLoader, 'load').mockImplementation(() => {});
    for (const key of ['token', 'deviceid', 'tel', 'userInfo', 'theme']) {
      localStorage.setItem(key, 'v');
    }
    const removed: string[] = [];
    const remove = vi.spyOn(Storage.prototype, 'removeItem');
    remove.mockImplementation(function (this: Storage, key: string) {
      removed.push(key);
      delete (this as unknown as Record<string, string>)[key];
    });
    server.reply(() => ({ body: '{"Status":401,"Message":""}' }));

    await expect(post()).rejects.toThrow(/^登录已过期$/);
    expect(toastError.mock.calls).toEqual([['登录已过期，请重新登录']]);
    expect(removed).toEqual(['token', 'deviceid', 'tel', 'userInfo']);
    expect(load).not.toHaveBeenCalled();
    vi.advanceTimersByTime(1499);
    expect(load).not.toHaveBeenCalled();
    vi.advanceTimersByTime(1);
    expect(load).toHaveBeenCalledWith('/login');
    remove.mockRestore();
    expect(localStorage.getItem('theme')).toBe('v');
  });

  it('401 with a message shows and rejects with it', async () => {
    vi.spyOn(documentLoader, 'load').mockImplementation(() => {});
    server.reply(() => ({ body: '{"Status":401,"Message":"请重新登录吧"}' }));
    await expect(post()).rejects.toThrow('请重新登录吧');
    expect(toastError.mock.calls).toEqual([['请重新登录吧']]);
  });
});

describe('transport failures', () => {
  it('no connection shows "Network Error"', async () => {
    const closed = await startReplyServer();
    await closed.close();
    await expect(request(`${closed.base}/api/vip/x`, { method: 'POST' })).rejects.toThrow(
      'Network Error',
    );
    expect(toastError.mock.calls).toEqual([['Network Error']]);
    expect(console.error).toHaveBeenCalledWith('请求出错:', expect.anything());
  });

  it('a call unanswered for five minutes fails with the time-out message', async () => {
    vi.useFakeTimers({ toFake: ['setTimeout', 'clearTimeout'] });
    server.reply(() => ({ hang: true }));
    let settled = false;
    const outcome = post().finally(() => (settled = true));
    outcome.catch(() => {});
    await vi.waitFor(() => expect(server.received).toHaveLength(1));
    vi.advanceTimersByTime(299_999);
    await Promise.resolve();
    expect(settled).toBe(false);
    vi.advanceTimersByTime(1);
    await expect(outcome).rejects.toThrow(/^timeout of 300000ms exceeded$/);
    expect(toastError.mock.calls).toEqual([['timeout of 300000ms exceeded']]);
  });

  it('a transfer that ignores its signal still ends at the time-out', async () => {
    vi.useFakeTimers({ toFake: ['setTimeout', 'clearTimeout'] });
    const transfer = http.transfer;
    http.transfer = () => new Promise(() => {});
    try {
      const outcome = post();
      vi.advanceTimersByTime(300_000);
      await expect(outcome).rejects.toMatchObject({
        message: 'timeout of 300000ms exceeded',
        code: 'ECONNABORTED',
      });
    } finally {
      http.transfer = transfer;
    }
  });

  it('a fired signal cancels without a toast', async () => {
    server.reply(() => ({ hang: true }));
    const controller = new AbortController();
    const outcome = post({ signal: controller.signal });
    await vi.waitFor(() => expect(server.received).toHaveLength(1));
    controller.abort();
    await expect(outcome).rejects.toThrow('canceled');
    expect(toastError).not.toHaveBeenCalled();
    expect(console.log).toHaveBeenCalledWith('请求被取消', 'canceled');
  });

  it('a signal fired before the call sends nothing', async () => {
    const controller = new AbortController();
    controller.abort();
    const error: unknown = await post({ signal: controller.signal }).catch((e: unknown) => e);
    expect(error).toBeInstanceOf(RequestError);
    expect(error).toMatchObject({ message: 'canceled', code: 'ERR_CANCELED' });
    expect(server.received).toHaveLength(0);
    expect(toastError).not.toHaveBeenCalled();
  });

  it('a failed status carries its code and status for callers that look', async () => {
    server.reply(() => ({ status: 502, body: 'bad gateway' }));
    const error: unknown = await post().catch((e: unknown) => e);
    expect(error).toMatchObject({
      message: 'Request failed with status code 502',
      code: 'ERR_BAD_RESPONSE',
      status: 502,
    });
  });
});
