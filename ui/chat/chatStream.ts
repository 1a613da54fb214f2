import { serviceUrl } from '../core/config';
import { LineStreamReader, type StreamEvent } from '../core/lineStream';
import { buildHeaders, errorMessage, unwrapEnvelope } from '../core/request';
import { CHAT_PATHS, type ChatRequest } from './chatCalls';
import { applyStreamEvent, EMPTY_STREAMED_ANSWER, type StreamedAnswer } from './streamedAnswer';

// The chat call with a streamed answer. Outside the request wrapper, since the wrapper reads a
// whole body; a reply that is an envelope after all (a refusal before the answer began) still
// goes through the wrapper's envelope checks.

export interface ChatStreamEnd {
  /** Everything that arrived; `failure` is set whenever no complete answer did. */
  answer: StreamedAnswer;
  /** The abort signal fired: the service stops the vendor and keeps what it had. */
  cancelled: boolean;
}

const failed = (answer: StreamedAnswer, text: string): StreamedAnswer => ({
  ...answer,
  failure: answer.failure ?? `请求过程中发生错误: ${text}`,
});

/** What an envelope in place of the stream means for the answer. */
function refusal(text: string, status: number): StreamedAnswer {
  let body: unknown;
  try {
    body = JSON.parse(text);
  } catch {
    return failed(EMPTY_STREAMED_ANSWER, status >= 400 ? `HTTP ${status}` : '回答的格式无法识别');
  }
  try {
    const envelope = unwrapEnvelope(body);
    return { ...EMPTY_STREAMED_ANSWER, failure: envelope.Message || '请求失败' };
  } catch (error) {
    return failed(EMPTY_STREAMED_ANSWER, errorMessage(error));
  }
}

/**
 * Posts the chat request with `stream` true and hands the answer to `onChange` each time more
 * of it arrived. Never rejects: failures and cancellation are in what it resolves with.
 */
export async function streamChatAnswer(
  body: ChatRequest,
  onChange: (answer: StreamedAnswer) => void,
  signal?: AbortSignal,
): Promise<ChatStreamEnd> {
  let answer = EMPTY_STREAMED_ANSWER;
  try {
    const response = await fetch(serviceUrl(CHAT_PATHS.chat), {
      method: 'POST',
      headers: buildHeaders(),
      body: JSON.stringify(body),
      signal,
    });
    const type = response.headers.get('Content-Type') ?? '';
    if (!type.startsWith('text/plain') || !response.body) {
      return { answer: refusal(await response.text(), response.status), cancelled: false };
    }
    const reader = new LineStreamReader();
    const source = response.body.getReader();
    const take = (events: StreamEvent[]) => {
      if (events.length === 0) return;
      answer = events.reduce(applyStreamEvent, answer);
      onChange(answer);
    };
    while (answer.failure === null) {
      const { done, value } = await source.read();
      if (done) {
        take(reader.end());
        break;
      }
      take(reader.push(value));
    }
    // After a failure line nothing more is read: let the connection go.
    if (answer.failure !== null) await source.cancel().catch(() => {});
    if (answer.reply === null) answer = failed(answer, '回答没有完整送达');
    return { answer, cancelled: false };
  } catch (error) {
    if (signal?.aborted) {
      console.log('请求被取消');
      return { answer, cancelled: true };
    }
    return { answer: failed(answer, errorMessage(error)), cancelled: false };
  }
}
