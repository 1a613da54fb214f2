import { freeze } from '@reduxjs/toolkit';
import { describe, expect, it, vi } from 'vitest';
import { createSaveBodyWriter, type Serialise } from './saveBody';

// The save body is written from pieces kept per block; the service keeps it byte for byte and
// other readers parse it, so it must be exactly what JSON.stringify gives for the same value.

const paragraph = (text: string, id?: string) => ({
  type: 'p',
  ...(id ? { id } : {}),
  children: [{ text }],
});

const image = {
  type: 'img',
  id: 'im001',
  url: `data:image/png;base64,${'iVBORw0KGgo'.repeat(200)}`,
  width: 320,
  caption: [{ text: '图 1 "quoted" \\ back' }],
  children: [{ text: '' }],
};

const nestedList = [
  { type: 'p', id: 'l1', indent: 1, listStyleType: 'disc', children: [{ text: 'one' }] },
  {
    type: 'p',
    id: 'l2',
    indent: 2,
    listStyleType: 'decimal',
    listStart: 2,
    checked: false,
    children: [
      { text: 'two', bold: true },
      { text: ' and a ' },
      { type: 'a', url: 'https://x.test/?a=1&b=2', children: [{ text: 'link' }] },
      { text: '' },
    ],
  },
];

const table = {
  type: 'table',
  id: 'tb001',
  colSizes: [120, 0, 80.5],
  children: [
    {
      type: 'tr',
      id: 'r1',
      children: [
        { type: 'th', children: [paragraph('名称')] },
        { type: 'td', colSpan: 2, children: [paragraph('值\twith\ttabs\nand a newline')] },
      ],
    },
  ],
};

const cases: [string, unknown][] = [
  ['an empty document', []],
  ['one empty paragraph', [paragraph('')]],
  ['images', [paragraph('before', 'p1'), image, paragraph('after', 'p2')]],
  ['nested lists', nestedList],
  ['a table', [table]],
  [
    'unicode: CJK, emoji, surrogates, escapes',
    [
      paragraph('中文，标点。😀👩‍👩‍👧 \u2028 \u2029 \u0000 \u001f'),
      paragraph('lone surrogates \ud800 and \udfff'),
      paragraph('</script><!-- -->'),
    ],
  ],
  [
    'members JSON has no form for, and odd numbers',
    [
      {
        type: 'p',
        gone: undefined,
        f: () => 1,
        n: -0,
        big: 1e21,
        tiny: 5e-7,
        nan: NaN,
        children: [{ text: 'x' }],
      },
    ],
  ],
  ['entries that are not blocks', [null, 3, 'text', undefined, () => 1, [paragraph('inner')]]],
  ['content that is HTML text', '<p>旧的 HTML 内容</p>'],
  ['content that is not given', undefined],
  ['content that is an object', { type: 'p', children: [] }],
];

describe('the save body', () => {
  it.each(cases)('is what JSON.stringify gives for %s, frozen or not', (_name, value) => {
    for (const view_id of [4, '17', undefined]) {
      const expected = JSON.stringify({ view_id, view_content: value });
      expect(createSaveBodyWriter()(view_id as never, value)).toBe(expected);
      const write = createSaveBodyWriter();
      const frozen = freeze(structuredCloneable(value), true);
      const expectedFrozen = JSON.stringify({ view_id, view_content: frozen });
      // Twice: the second is written from the kept pieces.
      expect(write(view_id as never, frozen)).toBe(expectedFrozen);
      expect(write(view_id as never, frozen)).toBe(expectedFrozen);
    }
  });

  it('an edit re-serialises only the block that changed', () => {
    const serialise = vi.fn<Serialise>((value) => JSON.stringify(value));
    const write = createSaveBodyWriter(serialise);
    const blocks = freeze([paragraph('a', 'b1'), image, table, ...nestedList], true);
    const edited = freeze(paragraph('ab', 'b1'), true);
    const blockCalls = () =>
      serialise.mock.calls
        .map(([value]) => value)
        .filter((v) => v === edited || blocks.includes(v as never));

    write(7, blocks);
    expect(blockCalls()).toEqual(blocks);

    // Typing in the first paragraph: a new object for it, the other blocks kept as they are.
    const next = freeze([edited, ...blocks.slice(1)]);
    serialise.mockClear();
    const body = write(7, next);
    expect(blockCalls()).toEqual([edited]);
    expect(body).toBe(JSON.stringify({ view_id: 7, view_content: next }));

    // A selection-only change: nothing is serialised again.
    serialise.mockClear();
    write(7, next);
    expect(blockCalls()).toEqual([]);
  });

  it('a block that is not frozen is serialised on every save, so a change in place is saved', () => {
    const serialise = vi.fn<Serialise>((value) => JSON.stringify(value));
    const write = createSaveBodyWriter(serialise);
    const block = paragraph('first');
    const value = [block];
    write(1, value);
    block.children[0].text = 'changed in place';
    expect(write(1, value)).toBe(JSON.stringify({ view_id: 1, view_content: value }));
    expect(serialise.mock.calls.filter(([v]) => v === block)).toHaveLength(2);
  });

  it('a serialiser that fails fails the save', () => {
    const cyclic: Record<string, unknown> = { type: 'p', children: [] };
    cyclic.self = cyclic;
    expect(() => createSaveBodyWriter()(1, [cyclic])).toThrow(TypeError);
  });
});

/** A copy of the value the freezing can work on (functions and undefined kept as they are). */
function structuredCloneable(value: unknown): unknown {
  if (Array.isArray(value)) return value.map(structuredCloneable);
  if (typeof value === 'object' && value !== null) {
    return Object.fromEntries(Object.entries(value).map(([k, v]) => [k, structuredCloneable(v)]));
  }
  return value;
}
