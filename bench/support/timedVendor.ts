import { createServer, type IncomingMessage, type ServerResponse } from 'node:http';
import type { AddressInfo } from 'node:net';
import { completion, sseEventText, streamChunk, textOf } from '../../tests/e2e/support/vendorWire';
import { BARE_PAGE } from './barePage';
import { wallClock } from './clock';

// An OpenAI-compatible vendor on loopback for the latency benchmarks that writes down, for every
// completion request, when it arrived, when the vendor wrote its first token, and when it
// finished (wall-clock milliseconds, comparable with a page's `performance.timeOrigin +
// performance.now()` on the same machine).
//
// The answer is the first script whose `contains` occurs in the last user message (else
// `fallback`). A streamed request gets it as server-sent events: nothing for `thinkMs` (the
// vendor's own delay before its first token), then pieces of `chunkChars` characters,
// `chunkDelayMs` apart. A request without streaming gets the whole answer once a streamed one
// would have finished. Requests for a conversation title are answered at once and not timed.
//
// It also serves the bare baseline page (GET /bare) and takes its figures (POST /bare/result),
// so a browser can read the vendor straight from the vendor's own origin, and answers GET /clock
// with its wall clock for the page's clock check.

export interface TimedRequest {
  question: string;
  stream: boolean;
  receivedAt: number;
  firstTokenAt?: number;
  finishedAt?: number;
}

interface TimedVendorOptions {
  thinkMs: number;
  chunkChars: number;
  chunkDelayMs: number;
  fallback: string;
}

export interface TimedVendor {
  baseUrl: string;
  origin: string;
  requests: TimedRequest[];
  scripts: Array<{ contains: string; content: string }>;
  /** The next figures the bare page posts. */
  nextBareResult(): Promise<unknown>;
  close(): Promise<void>;
}

export async function startTimedVendor(options: TimedVendorOptions): Promise<TimedVendor> {
  const requests: TimedRequest[] = [];
  const scripts: TimedVendor['scripts'] = [];
  const timers = new Set<NodeJS.Timeout>();
  const waiting: Array<(result: unknown) => void> = [];
  const later = (ms: number, step: () => void) => {
    const timer = setTimeout(() => {
      timers.delete(timer);
      step();
    }, ms);
    timers.add(timer);
  };

  const streamAnswer = (res: ServerResponse, record: TimedRequest, content: string) => {
    res.writeHead(200, { 'Content-Type': 'text/event-stream', 'Cache-Control': 'no-cache' });
    res.flushHeaders();
    const characters = [...content];
    const pieces: string[] = [];
    for (let at = 0; at < characters.length; at += options.chunkChars) {
      pieces.push(characters.slice(at, at + options.chunkChars).join(''));
    }
    const send = (index: number) => {
      if (res.writableEnded || res.destroyed) return;
      if (index < pieces.length) {
        if (index === 0) record.firstTokenAt = wallClock();
        res.write(sseEventText(streamChunk('bench', { content: pieces[index] })));
        return later(options.chunkDelayMs, () => send(index + 1));
      }
      res.write(sseEventText(streamChunk('bench', {}, 'stop')) + sseEventText('[DONE]'));
      res.end();
      record.finishedAt = wallClock();
    };
    later(options.thinkMs, () => send(0));
  };

  const wholeAnswer = (res: ServerResponse, record: TimedRequest, content: string) => {
    const pieces = Math.ceil([...content].length / options.chunkChars);
    later(options.thinkMs + pieces * options.chunkDelayMs, () => {
      if (res.writableEnded || res.destroyed) return;
      record.firstTokenAt = wallClock();
      res.writeHead(200, { 'Content-Type': 'application/json' });
      res.end(JSON.stringify(completion('bench', content)));
      record.finishedAt = record.firstTokenAt;
    });
  };

  const handle = (req: IncomingMessage, res: ServerResponse, raw: string) => {
    const receivedAt = wallClock();
    const path = new URL(req.url ?? '/', 'http://vendor').pathname;
    if (req.method === 'GET' && path === '/clock') {
      res.writeHead(200, { 'Content-Type': 'text/plain' });
      return void res.end(String(wallClock()));
    }
    if (req.method === 'GET' && path === '/bare') {
      res.writeHead(200, { 'Content-Type': 'text/html; charset=utf-8' });
      return void res.end(BARE_PAGE);
    }
    if (req.method === 'POST' && path === '/bare/result') {
      res.writeHead(204).end();
      return void waiting.shift()?.(JSON.parse(raw));
    }
    if (req.method !== 'POST' || !path.endsWith('/chat/completions')) {
      res.writeHead(404, { 'Content-Type': 'application/json' });
      return void res.end('{"error":{"message":"not found"}}');
    }
    const body = JSON.parse(raw) as {
      stream?: boolean;
      messages?: Array<{ role: string; content: unknown }>;
    };
    const messages = body.messages ?? [];
    if (messages.some((m) => m.role === 'system' && textOf(m.content).includes('起标题'))) {
      res.writeHead(200, { 'Content-Type': 'application/json' });
      return void res.end(JSON.stringify(completion('bench', '基准对话')));
    }
    const question = textOf([...messages].reverse().find((m) => m.role === 'user')?.content);
    const content =
      scripts.find((script) => question.includes(script.contains))?.content ?? options.fallback;
    const record: TimedRequest = { question, stream: body.stream === true, receivedAt };
    requests.push(record);
    if (record.stream) streamAnswer(res, record, content);
    else wholeAnswer(res, record, content);
  };

  const server = createServer((req, res) => {
    let raw = '';
    req.setEncoding('utf8');
    req.on('data', (piece: string) => (raw += piece));
    req.on('end', () => handle(req, res, raw));
  });
  await new Promise<void>((resolve) => server.listen(0, '127.0.0.1', resolve));
  const { port } = server.address() as AddressInfo;
  const origin = `http://127.0.0.1:${port}`;
  return {
    baseUrl: `${origin}/v1`,
    origin,
    requests,
    scripts,
    nextBareResult: () => new Promise((resolve) => waiting.push(resolve)),
    close: () =>
      new Promise((resolve) => {
        for (const timer of timers) clearTimeout(timer);
        server.closeAllConnections();
        server.close(() => resolve());
      }),
  };
}
