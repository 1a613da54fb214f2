import { serviceUrl } from '../../../core/config';
import { buildHeaders } from '../../../core/request';
import { LineStreamReader, StreamError } from '../../../core/lineStream';

export interface ChatMessage {
  role: 'user' | 'assistant';
  content: string;
}

/** The assistant's fixed settings: the service picks the user's own model and key. */
const ASSISTANT_MODEL = 'gpt-4o-mini';
const ASSISTANT_API_KEY = '';

const CHAT_PATH = '/api/vip/ai/chats';

/** The signed-in user's phone number from the stored user record, or "". */
function storedPhone(): string {
  try {
    const record = JSON.parse(localStorage.getItem('userInfo') ?? 'null') as {
      Phone?: unknown;
    } | null;
    return typeof record?.Phone === 'string' ? record.Phone : '';
  } catch {
    return '';
  }
}

/** The request body, fields in the order the service documents them. */
export function chatBody(messages: ChatMessage[], system: string): string {
  return JSON.stringify({
    messages: messages.map(({ role, content }) => ({ role, content })),
    apiKey: ASSISTANT_API_KEY,
    model: ASSISTANT_MODEL,
    tel: storedPhone(),
    system,
  });
}

/** The message of a refused request: the envelope's `Message` when the body is one, else its text. */
function refusalMessage(status: number, text: string): string {
  try {
    const body = JSON.parse(text) as { Message?: unknown };
    if (typeof body?.Message === 'string' && body.Message) return body.Message;
  } catch {
    // not JSON: the text itself
  }
  return text.trim() || `请求失败（HTTP ${status}）`;
}

/**
 * Sends the conversation and hands each piece of the answer to `onText` as it arrives. Resolves
 * when the stream ends; rejects with a StreamError (or the transport's error, or an AbortError
 * once `signal` fires).
 */
export async function streamChat(
  messages: ChatMessage[],
  system: string,
  onText: (piece: string) => void,
  signal?: AbortSignal,
): Promise<void> {
  const response = await fetch(serviceUrl(CHAT_PATH), {
    method: 'POST',
    headers: buildHeaders(),
    body: chatBody(messages, system),
    signal,
  });
  if (!response.ok || !response.body) {
    const text = await response.text().catch(() => '');
    throw new StreamError(refusalMessage(response.status, text));
  }
  const reader = new LineStreamReader();
  const source = response.body.getReader();
  let lines = 0;
  const take = (events: ReturnType<LineStreamReader['push']>) => {
    lines += events.length;
    for (const event of events) {
      if (event.kind === 'text' && event.text) onText(event.text);
      if (event.kind === 'error') throw new StreamError(event.message);
    }
  };
  try {
    for (;;) {
      const { done, value } = await source.read();
      if (done) break;
      take(reader.push(value));
    }
    take(reader.end());
  } catch (error) {
    // A malformed or failed stream is over for us: let the connection go.
    await source.cancel().catch(() => {});
    throw error;
  }
  if (lines === 0) throw new StreamError('服务没有返回回答');
}

/** The toast for a failed answer: key trouble points at the key, anything else says what failed. */
export function failureToast(message: string): string {
  return message.includes('API key') ? 'OpenAI API key required' : message;
}
