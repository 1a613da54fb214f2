import { describe, expect, it } from 'vitest';
import { LineStreamReader, type FinishInfo } from './lineStream';

const bytes = (s: string) => new TextEncoder().encode(s);

/** Feeds the chunks through one reader and gathers the text and the finish. */
function readAll(chunks: Uint8Array[]) {
  const reader = new LineStreamReader();
  let text = '';
  let finish: FinishInfo | null = null;
  let error: string | null = null;
  for (const events of [...chunks.map((c) => reader.push(c)), reader.end()]) {
    for (const e of events) {
      if (e.kind === 'text') text += e.text;
      if (e.kind === 'finish') finish = e.finish;
      if (e.kind === 'error') error = e.message;
    }
  }
  return { text, finish, error };
}

/** The body cut at the given byte offsets. */
function cutAt(body: Uint8Array, offsets: number[]): Uint8Array[] {
  const out: Uint8Array[] = [];
  let from = 0;
  for (const at of offsets) {
    out.push(body.slice(from, at));
    from = at;
  }
  out.push(body.slice(from));
  return out;
}

const BODY =
  '0:"你好，"\n0:"world "\n2:[{"a":1}]\n\n0:"😀 \\"quoted\\"\\n"\n8:[]\ne:{"finishReason":"stop","isContinued":false}\n' +
  'd:{"finishReason":"stop","usage":{"promptTokens":3,"completionTokens":5}}\n';
const WHOLE = '你好，world 😀 "quoted"\n';

describe('line stream reader', () => {
  it.each([
    ['one chunk', []],
    ['inside the first Chinese character', [4]],
    ['inside the emoji', [33, 34, 35]],
    ['inside a JSON string and before a line feed', [6, 20, 21]],
  ])('gives the same text when cut %s', (_name, offsets) => {
    const { text, finish } = readAll(cutAt(bytes(BODY), offsets));
    expect(text).toBe(WHOLE);
    expect(finish).toEqual({
      finishReason: 'stop',
      usage: { promptTokens: 3, completionTokens: 5 },
    });
  });

  it('gives the same text cut after every single byte', () => {
    const body = bytes(BODY);
    expect(readAll(cutAt(body, [...body.keys()].slice(1))).text).toBe(WHOLE);
  });

  it('reads a last line without a line feed at the end of the body', () => {
    expect(readAll([bytes('0:"a"\n0:"b"')]).text).toBe('ab');
  });

  it('hands over the items of data lines in order', () => {
    const reader = new LineStreamReader();
    expect(reader.push(bytes('2:[{"html":"<p>a</p>"}]\n0:"b"\n2:[1,"x"]\n'))).toEqual([
      { kind: 'data', items: [{ html: '<p>a</p>' }] },
      { kind: 'text', text: 'b' },
      { kind: 'data', items: [1, 'x'] },
    ]);
  });

  it('ignores the other codes of the protocol', () => {
    const body = '1:{}\n4:{}\n5:{}\n6:{}\n7:{}\n9:{}\na:{}\nb:{}\nc:{}\nf:{"x":1}\n0:"ok"\n';
    expect(readAll([bytes(body)]).text).toBe('ok');
  });

  it('holds a line back until its line feed arrives', () => {
    const reader = new LineStreamReader();
    expect(reader.push(bytes('0:"ab'))).toEqual([]);
    expect(reader.push(bytes('c"\n0:'))).toEqual([{ kind: 'text', text: 'abc' }]);
    expect(reader.push(bytes('"d"'))).toEqual([]);
    expect(reader.end()).toEqual([{ kind: 'text', text: 'd' }]);
  });
});

describe('line stream failures', () => {
  it('ends with the message of an error line, after the text before it, ignoring what follows', () => {
    const reader = new LineStreamReader();
    expect(reader.push(bytes('0:"part"\n3:"模型服务超时"\n0:"late"\n'))).toEqual([
      { kind: 'text', text: 'part' },
      { kind: 'error', message: '模型服务超时' },
    ]);
    expect(reader.push(bytes('0:"later"\n'))).toEqual([]);
  });

  it.each([
    ['no colon', 'hello'],
    ['a code of two characters', '10:"x"'],
    ['an upper-case code', 'D:{"finishReason":"stop"}'],
    ['a value that is not JSON', '0:hello'],
    ['text that is not a string', '0:5'],
    ['an error that is not a string', '3:{"message":"x"}'],
    ['a finish without its reason', 'd:{"usage":{}}'],
    ['a finish step that is an array', 'e:[]'],
    ['data that is not an array', '2:{"a":1}'],
    ['annotations that are not an array', '8:"x"'],
    ['an HTML page', '<!doctype html>'],
  ])('fails on %s', (_name, line) => {
    const { text, error } = readAll([bytes(`0:"ok"\n${line}\n0:"after"\n`)]);
    expect(text).toBe('ok');
    expect(error).toBe(`回答的格式无法识别：${line}`);
  });

  it('fails on a malformed last line without a line feed only at the end', () => {
    const reader = new LineStreamReader();
    expect(reader.push(bytes('0:"ok"\n0:'))).toEqual([{ kind: 'text', text: 'ok' }]);
    expect(reader.end()).toEqual([{ kind: 'error', message: '回答的格式无法识别：0:' }]);
  });
});
