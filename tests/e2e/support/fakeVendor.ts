import { createServer, type IncomingMessage, type Server, type ServerResponse } from 'node:http';
import type { AddressInfo } from 'node:net';
import { completion, sseEventText, streamChunk, textOf } from './vendorWire';

// An OpenAI-compatible vendor on loopback for the browser tests (POST …/v1/chat/completions).
// What it answers depends on the last user message: "SLOW" holds the answer back for `slowMs`,
// "FAIL" answers HTTP 500, "KEY_REFUSED" answers HTTP 401; a question registered in `answers`
// (exact text) or matched by an entry of `scripts` (the first whose `contains` occurs in the last
// user message) gets the answer given there; anything else gets the Markdown answer below (a
// Python code block and TeX). Requests for a conversation title get a short title. Every other
// request (not a completion) is recorded in `strayRequests`: a page that fetched an address
// pointing here would show up there.
//
// A request with `"stream": true` (the writing assistant's and the chat's) is answered as
// server-sent events, a scripted reasoning first as one `reasoning_content` piece, then
// the answer in pieces of `chunkChars` characters, `chunkDelayMs` apart (after `slowMs` for
// "SLOW"), each as
// `data: {"choices":[{"index":0,"delta":{"content":"…"},"finish_reason":null}]}`, then a chunk
// with `"finish_reason":"stop"` and `usage`, then `data: [DONE]`. Words in the last user message
// choose a broken stream instead: "STREAM_BREAK" closes the connection after two pieces,
// "MALFORMED" sends an event that is not JSON after the first piece, "HANG" sends one piece and
// then nothing until the test ends (the service's idle time-out must end it).
//
//   const vendor = await startFakeVendor({ chunkDelayMs: 50 });
//   vendor.scripts.push({ contains: 'Continue writing AFTER', content: '下一句话。' });
//   // store vendor.baseUrl as a provider's address; read vendor.requests afterwards

const ANSWER_MARKDOWN = [
  '这是一个加法函数：',
  '',
  '```python',
  'def add(a, b):',
  '    return a + b',
  '```',
  '',
  '欧拉恒等式 $e^{i\\pi} + 1 = 0$，以及',
  '',
  '$$\\int_0^1 x\\,dx = \\frac{1}{2}$$',
].join('\n');

export const PROPOSED_TITLE = '加法与欧拉';

export interface FakeVendor {
  /** Base address to store in a provider record ("…/v1"). */
  baseUrl: string;
  /** Bodies of every completion request, in order. */
  requests: Array<{
    model: string;
    messages: Array<{ role: string; content: unknown }>;
    stream?: boolean;
    max_tokens?: number;
  }>;
  /** Answers by the exact text of the last user message: content and optional reasoning. */
  answers: Map<string, { content: string; reasoning?: string }>;
  /** Answers for a last user message containing `contains`; the first match wins. */
  scripts: Array<{ contains: string; content: string; reasoning?: string }>;
  /** Method and address of every request that was not a completion request. */
  strayRequests: string[];
  close(): Promise<void>;
}

function send(res: ServerResponse, status: number, body: unknown) {
  res.writeHead(status, { 'Content-Type': 'application/json' });
  res.end(JSON.stringify(body));
}

function sseEvent(res: ServerResponse, data: unknown) {
  res.write(sseEventText(data));
}

export interface FakeVendorOptions {
  slowMs?: number;
  chunkChars?: number;
  chunkDelayMs?: number;
}

export async function startFakeVendor({
  slowMs = 8000,
  chunkChars = 4,
  chunkDelayMs = 30,
}: FakeVendorOptions = {}): Promise<FakeVendor> {
  const requests: FakeVendor['requests'] = [];
  const answers: FakeVendor['answers'] = new Map();
  const scripts: FakeVendor['scripts'] = [];
  const strayRequests: string[] = [];
  const timers = new Set<NodeJS.Timeout>();
  const later = (ms: number, step: () => void) => {
    const timer = setTimeout(() => {
      timers.delete(timer);
      step();
    }, ms);
    timers.add(timer);
  };
  // Pieces by characters (code points), so a piece never splits one.
  const stream = (
    res: ServerResponse,
    model: string,
    content: string,
    question: string,
    reasoning?: string,
  ) => {
    res.writeHead(200, { 'Content-Type': 'text/event-stream', 'Cache-Control': 'no-cache' });
    const characters = [...content];
    const pieces: string[] = [];
    for (let at = 0; at < characters.length; at += chunkChars) {
      pieces.push(characters.slice(at, at + chunkChars).join(''));
    }
    sseEvent(res, streamChunk(model, { role: 'assistant', content: '' }));
    // The reasoning goes first, in one piece, as reasoning models send it beside the content.
    if (reasoning) sseEvent(res, streamChunk(model, { reasoning_content: reasoning }));
    const send = (index: number) => {
      if (res.writableEnded || res.destroyed) return;
      if (question.includes('STREAM_BREAK') && index === 2) return void res.destroy();
      if (question.includes('MALFORMED') && index === 1) {
        sseEvent(res, '{"choices": [ not json');
        return void res.end();
      }
      if (question.includes('HANG') && index === 1) return;
      if (index < pieces.length) {
        sseEvent(res, streamChunk(model, { content: pieces[index] }));
        return later(chunkDelayMs, () => send(index + 1));
      }
      sseEvent(res, {
        ...streamChunk(model, {}, 'stop'),
        usage: {
          prompt_tokens: 1,
          completion_tokens: pieces.length,
          total_tokens: 1 + pieces.length,
        },
      });
      sseEvent(res, '[DONE]');
      res.end();
    };
    // "SLOW": the first piece only after `slowMs`, as a model that thinks long before it writes.
    if (question.includes('SLOW')) later(slowMs, () => send(0));
    else send(0);
  };
  const handle = (req: IncomingMessage, res: ServerResponse, raw: string) => {
    if (req.method !== 'POST' || !req.url?.endsWith('/chat/completions')) {
      strayRequests.push(`${req.method} ${req.url}`);
      send(res, 404, { error: { message: 'not found' } });
      return;
    }
    const body = JSON.parse(raw) as FakeVendor['requests'][number];
    requests.push(body);
    const messages = body.messages ?? [];
    if (messages.some((m) => m.role === 'system' && textOf(m.content).includes('起标题'))) {
      send(res, 200, completion(body.model, PROPOSED_TITLE));
      return;
    }
    const lastUser = [...messages].reverse().find((m) => m.role === 'user');
    const question = textOf(lastUser?.content);
    const scripted =
      answers.get(question) ?? scripts.find((script) => question.includes(script.contains));
    if (question.includes('KEY_REFUSED')) {
      send(res, 401, {
        error: { message: 'Incorrect API key provided', type: 'invalid_request_error' },
      });
    } else if (body.stream === true && !question.includes('FAIL')) {
      stream(
        res,
        body.model,
        scripted?.content ?? (question.includes('SLOW') ? '迟到的回答' : ANSWER_MARKDOWN),
        question,
        scripted?.reasoning,
      );
    } else if (scripted) {
      send(res, 200, completion(body.model, scripted.content, scripted.reasoning));
    } else if (question.includes('FAIL')) {
      send(res, 500, { error: { message: 'vendor exploded', type: 'server_error' } });
    } else if (question.includes('SLOW')) {
      const timer = setTimeout(() => {
        timers.delete(timer);
        if (!res.writableEnded) send(res, 200, completion(body.model, '迟到的回答'));
      }, slowMs);
      timers.add(timer);
    } else {
      send(res, 200, completion(body.model, ANSWER_MARKDOWN));
    }
  };
  const server: Server = createServer((req, res) => {
    let raw = '';
    req.setEncoding('utf8');
    req.on('data', (chunk: string) => (raw += chunk));
    req.on('end', () => handle(req, res, raw));
  });
  await new Promise<void>((resolve) => server.listen(0, '127.0.0.1', resolve));
  const { port } = server.address() as AddressInfo;
  return {
    baseUrl: `http://127.0.0.1:${port}/v1`,
    requests,
    answers,
    scripts,
    strayRequests,
    close: () =>
      new Promise((resolve) => {
        for (const timer of timers) clearTimeout(timer);
        server.closeAllConnections();
        server.close(() => resolve());
      }),
  };
}
