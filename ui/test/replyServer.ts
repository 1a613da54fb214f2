import { createServer, type IncomingHttpHeaders, type Server } from 'node:http';
import type { AddressInfo } from 'node:net';

// A loopback HTTP server whose replies the test scripts per request, so the request wrapper
// runs over the real transport (status errors, bodies, headers, hang-ups).

interface Received {
  method: string;
  path: string;
  headers: IncomingHttpHeaders;
  body: string;
}

interface Scripted {
  status?: number;
  body?: string;
  /** Never answer (for cancellation). */
  hang?: boolean;
}

export interface ReplyServer {
  base: string;
  received: Received[];
  reply(next: (req: Received) => Scripted): void;
  close(): Promise<void>;
}

export async function startReplyServer(): Promise<ReplyServer> {
  const received: Received[] = [];
  let script: (req: Received) => Scripted = () => ({ body: '{"Status":200}' });
  const server: Server = createServer((req, res) => {
    // The test document's origin differs from ours: allow it, including credential headers.
    res.setHeader('Access-Control-Allow-Origin', '*');
    res.setHeader('Access-Control-Allow-Methods', 'GET, POST, OPTIONS');
    res.setHeader(
      'Access-Control-Allow-Headers',
      req.headers['access-control-request-headers'] ?? '*',
    );
    if (req.method === 'OPTIONS') {
      res.end();
      return;
    }
    let body = '';
    req.on('data', (chunk) => (body += chunk));
    req.on('end', () => {
      const entry = { method: req.method ?? '', path: req.url ?? '', headers: req.headers, body };
      received.push(entry);
      const answer = script(entry);
      if (answer.hang) return;
      res.statusCode = answer.status ?? 200;
      res.setHeader('Content-Type', 'application/json');
      res.end(answer.body ?? '');
    });
  });
  await new Promise<void>((resolve) => server.listen(0, '127.0.0.1', resolve));
  const { port } = server.address() as AddressInfo;
  return {
    base: `http://127.0.0.1:${port}`,
    received,
    reply(next) {
      script = next;
    },
    close: () =>
      new Promise((resolve) => {
        server.closeAllConnections();
        server.close(() => resolve());
      }),
  };
}
