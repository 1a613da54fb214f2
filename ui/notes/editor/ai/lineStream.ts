/**
 * Reader of the assistant's line stream: UTF-8 lines "code:JSON". "0" carries text, "3" an error
 * message, "d" the finish of the answer; the other single-character codes of the protocol are
 * checked for a well-formed value and otherwise ignored. Bytes may arrive split anywhere, even
 * inside a character or a line: only complete lines are read, the rest waits for the next chunk.
 */

export interface FinishInfo {
  finishReason: string;
  usage?: { promptTokens?: number; completionTokens?: number };
}

export type StreamEvent =
  | { kind: 'text'; text: string }
  | { kind: 'finish'; finish: FinishInfo }
  | { kind: 'other'; code: string };

/** A failed answer: an error line from the service, or a stream that is not the protocol. */
export class StreamError extends Error {
  constructor(message: string) {
    super(message);
    this.name = 'StreamError';
  }
}

const isObject = (v: unknown): v is Record<string, unknown> =>
  typeof v === 'object' && v !== null && !Array.isArray(v);

const malformed = (line: string) =>
  new StreamError(`回答的格式无法识别：${line.length > 80 ? `${line.slice(0, 80)}…` : line}`);

/** One non-empty line as an event; an error line or a malformed one throws. */
export function parseStreamLine(line: string): StreamEvent {
  const match = /^([0-9a-z]):/.exec(line);
  if (!match) throw malformed(line);
  const code = match[1];
  let value: unknown;
  try {
    value = JSON.parse(line.slice(2));
  } catch {
    throw malformed(line);
  }
  switch (code) {
    case '0':
      if (typeof value !== 'string') throw malformed(line);
      return { kind: 'text', text: value };
    case '3':
      if (typeof value !== 'string') throw malformed(line);
      throw new StreamError(value);
    case 'd':
      if (!isObject(value) || typeof value.finishReason !== 'string') throw malformed(line);
      return { kind: 'finish', finish: value as unknown as FinishInfo };
    case 'e':
      if (!isObject(value) || typeof value.finishReason !== 'string') throw malformed(line);
      return { kind: 'other', code };
    case '2':
    case '8':
      if (!Array.isArray(value)) throw malformed(line);
      return { kind: 'other', code };
    default:
      return { kind: 'other', code };
  }
}

/** Chunks in, events out; `end()` reads what is left once the body is over. */
export class LineStreamReader {
  private readonly decoder = new TextDecoder('utf-8');
  private pending = '';

  push(chunk: Uint8Array): StreamEvent[] {
    this.pending += this.decoder.decode(chunk, { stream: true });
    const cut = this.pending.lastIndexOf('\n');
    if (cut < 0) return [];
    const complete = this.pending.slice(0, cut);
    this.pending = this.pending.slice(cut + 1);
    return readLines(complete);
  }

  end(): StreamEvent[] {
    const rest = this.pending + this.decoder.decode();
    this.pending = '';
    return readLines(rest);
  }
}

function readLines(text: string): StreamEvent[] {
  const events: StreamEvent[] = [];
  for (const line of text.split('\n')) {
    if (line !== '') events.push(parseStreamLine(line));
  }
  return events;
}
