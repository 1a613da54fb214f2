/**
 * Reader of the service's line stream (the chat's answers and the editor assistant's): UTF-8
 * lines "code:JSON". "0" carries text, "3" an error message, "d" the finish of the answer, "2" an
 * array of data items; the other single-character codes of the protocol are checked for a
 * well-formed value and otherwise ignored. An error line, or any line outside the
 * protocol, ends the answer with an error event after the events before it. Bytes may arrive split
 * anywhere, even inside a character or a line: only complete lines are read, the rest waits.
 */

export interface FinishInfo {
  finishReason: string;
  usage?: { promptTokens?: number; completionTokens?: number };
}

export type StreamEvent =
  | { kind: 'text'; text: string }
  | { kind: 'finish'; finish: FinishInfo }
  | { kind: 'data'; items: unknown[] }
  | { kind: 'other'; code: string }
  | { kind: 'error'; message: string };

/** A failed answer, with the message of its error event or of the refusal. */
export class StreamError extends Error {
  constructor(message: string) {
    super(message);
    this.name = 'StreamError';
  }
}

const isObject = (v: unknown): v is Record<string, unknown> =>
  typeof v === 'object' && v !== null && !Array.isArray(v);

const hasFinishReason = (v: unknown) => isObject(v) && typeof v.finishReason === 'string';

/** The event of a line whose form is right, or null when it is not the protocol. */
function readLine(line: string): StreamEvent | null {
  const match = /^([0-9a-z]):/.exec(line);
  if (!match) return null;
  const code = match[1];
  let value: unknown;
  try {
    value = JSON.parse(line.slice(2));
  } catch {
    return null;
  }
  switch (code) {
    case '0':
      return typeof value === 'string' ? { kind: 'text', text: value } : null;
    case '3':
      return typeof value === 'string' ? { kind: 'error', message: value } : null;
    case 'd':
      return hasFinishReason(value)
        ? // eslint-disable-next-line @typescript-eslint/no-unnecessary-type-assertion -- the compiler needs it
          { kind: 'finish', finish: value as unknown as FinishInfo }
        : null;
    case 'e':
      return hasFinishReason(value) ? { kind: 'other', code } : null;
    case '2':
      return Array.isArray(value) ? { kind: 'data', items: value as unknown[] } : null;
    case '8':
      return Array.isArray(value) ? { kind: 'other', code } : null;
    default:
      return { kind: 'other', code };
  }
}

/** One non-empty line as an event; a line outside the protocol is an error event. */
function parseStreamLine(line: string): StreamEvent {
  const event = readLine(line);
  if (event) return event;
  const shown = line.length > 80 ? `${line.slice(0, 80)}…` : line;
  return { kind: 'error', message: `回答的格式无法识别：${shown}` };
}

/** Chunks in, events out; `end()` reads what is left once the body is over. */
export class LineStreamReader {
  private readonly decoder = new TextDecoder('utf-8');
  private pending = '';
  private failed = false;

  push(chunk: Uint8Array): StreamEvent[] {
    this.pending += this.decoder.decode(chunk, { stream: true });
    const cut = this.pending.lastIndexOf('\n');
    if (cut < 0) return [];
    const complete = this.pending.slice(0, cut);
    this.pending = this.pending.slice(cut + 1);
    return this.readLines(complete);
  }

  end(): StreamEvent[] {
    const rest = this.pending + this.decoder.decode();
    this.pending = '';
    return this.readLines(rest);
  }

  private readLines(text: string): StreamEvent[] {
    const events: StreamEvent[] = [];
    for (const line of text.split('\n')) {
      if (this.failed) break;
      if (line === '') continue;
      const event = parseStreamLine(line);
      events.push(event);
      this.failed = event.kind === 'error';
    }
    return events;
  }
}
