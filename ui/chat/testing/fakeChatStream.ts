import { vi } from 'vitest';

// A stand-in for the service's streamed chat call: global fetch stubbed for the chat path, each
// reply a line stream the test scripts piece by piece, with the abort signal honoured as a
// browser does (the pending read fails with an AbortError).

interface StreamCall {
  path: string;
  body: Record<string, unknown>;
  headers: Record<string, string>;
}

/** One reply: its chunks in order; a promise among them holds the rest back until it settles. */
export type StreamScript = Array<string | Uint8Array | Promise<unknown>>;

/** A reply that is not a stream: an envelope as JSON, or any other body with its status. */
export interface PlainReply {
  plain: string;
  status?: number;
  type?: string;
}

const encoder = new TextEncoder();

const abortError = () => new DOMException('The operation was aborted.', 'AbortError');

/** The line stream the service sends for an envelope: its reply item then the finish, or its failure. */
export function envelopeStream(envelope: Record<string, unknown>): StreamScript {
  if (envelope.Status !== 200) return [`3:${JSON.stringify(envelope.Message ?? '请求失败')}\n`];
  return [`2:${JSON.stringify([{ reply: envelope }])}\n`, 'd:{"finishReason":"stop"}\n'];
}

export function fakeChatStream(
  answer: (
    body: Record<string, unknown>,
  ) => StreamScript | PlainReply | Promise<StreamScript | PlainReply>,
) {
  const calls: StreamCall[] = [];
  const aborted: boolean[] = [];
  const stub = vi.fn(async (url: string, init?: RequestInit) => {
    const path = new URL(url, 'http://interface.test').pathname;
    const body = JSON.parse(String(init?.body ?? '{}')) as Record<string, unknown>;
    const index = calls.length;
    calls.push({ path, body, headers: { ...(init?.headers as Record<string, string>) } });
    aborted.push(false);
    const signal = init?.signal ?? undefined;
    const abandoned = new Promise<never>((_, reject) => {
      if (signal?.aborted) reject(abortError());
      signal?.addEventListener('abort', () => reject(abortError()));
    });
    abandoned.catch(() => {});
    const script = await Promise.race([Promise.resolve(answer(body)), abandoned]);
    if (!Array.isArray(script)) {
      return new Response(script.plain, {
        status: script.status ?? 200,
        headers: { 'Content-Type': script.type ?? 'application/json; charset=utf-8' },
      });
    }
    const stream = new ReadableStream<Uint8Array>({
      async start(controller) {
        let stopped = false;
        signal?.addEventListener('abort', () => {
          stopped = true;
          aborted[index] = true;
          controller.error(abortError());
        });
        for (const piece of script) {
          if (stopped) return;
          if (typeof piece === 'object' && 'then' in piece) {
            await piece;
            continue;
          }
          controller.enqueue(typeof piece === 'string' ? encoder.encode(piece) : piece);
        }
        if (!stopped) controller.close();
      },
    });
    return new Response(stream, {
      status: 200,
      headers: { 'Content-Type': 'text/plain; charset=utf-8' },
    });
  });
  vi.stubGlobal('fetch', stub);
  return {
    calls,
    /** Whether the reader of each call went away before its stream ended. */
    aborted,
    restore: () => vi.unstubAllGlobals(),
  };
}
