import { afterEach, beforeEach, describe, expect, it, vi } from 'vitest';
import { chatBody, failureToast, streamChat } from './chatRequest';

/** A fetch answering with the given status and body chunks. */
function answer(status: number, chunks: string[]) {
  const encoder = new TextEncoder();
  const body = new ReadableStream<Uint8Array>({
    start(controller) {
      for (const chunk of chunks) controller.enqueue(encoder.encode(chunk));
      controller.close();
    },
  });
  return vi.fn(async () => new Response(body, { status }));
}

describe('the chat request', () => {
  beforeEach(() => {
    localStorage.setItem('token', 'tok');
    localStorage.setItem('deviceid', 'dev');
    localStorage.setItem('userInfo', JSON.stringify({ Phone: '13800000000', userid: 7 }));
  });
  afterEach(() => {
    localStorage.clear();
    vi.unstubAllGlobals();
  });

  it('posts the conversation with the credentials, fields in order', async () => {
    const fetch = answer(200, ['0:"hi"\n']);
    vi.stubGlobal('fetch', fetch);
    const messages = [{ role: 'user' as const, content: 'q', id: 'x' } as never];
    await streamChat(messages, 'SYS', () => {});
    const [url, init] = fetch.mock.calls[0] as unknown as [string, RequestInit];
    expect(url).toBe('/api/vip/ai/chats');
    expect(init.method).toBe('POST');
    expect(init.headers).toMatchObject({
      'Content-Type': 'application/json',
      Authorization: 'Bearer tok',
      deviceid: 'dev',
    });
    expect(init.body).toBe(
      '{"messages":[{"role":"user","content":"q"}],"apiKey":"","model":"gpt-4o-mini","tel":"13800000000","system":"SYS"}',
    );
  });

  it('sends an empty tel without a stored user record', () => {
    localStorage.removeItem('userInfo');
    expect(JSON.parse(chatBody([], '')).tel).toBe('');
  });

  it('hands over the text piece by piece as it arrives', async () => {
    vi.stubGlobal('fetch', answer(200, ['0:"一', '二"\n0:"三"\n', 'd:{"finishReason":"stop"}\n']));
    const pieces: string[] = [];
    await streamChat([], '', (piece) => pieces.push(piece));
    expect(pieces).toEqual(['一二', '三']);
  });

  it.each([
    ['an error line, after the text', 200, ['0:"a"\n3:"没有可用的模型"\n'], '没有可用的模型'],
    ['an envelope refusal', 401, ['{"Status":401,"Message":"登录已过期"}'], '登录已过期'],
    ['a plain-text refusal', 500, ['vendor down'], 'vendor down'],
    ['an empty refusal', 502, [], '请求失败（HTTP 502）'],
    ['an empty answer', 200, [], '服务没有返回回答'],
  ])('fails on %s', async (_name, status, chunks, message) => {
    vi.stubGlobal('fetch', answer(status, chunks));
    await expect(streamChat([], '', () => {})).rejects.toThrow(message);
  });

  it.each([
    ['Incorrect API key provided', 'OpenAI API key required'],
    ['模型服务超时', '模型服务超时'],
  ])('toasts %s as %s', (message, toast) => {
    expect(failureToast(message)).toBe(toast);
  });
});
