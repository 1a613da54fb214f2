import { describe, expect, it } from 'vitest';
import type { Value } from 'platejs';
import { headlessEditor } from '../testing/headlessEditor';
import { dropSide, moveBlocks, type DropSide } from './blockMoves';
import { ensureBlockIds } from './blockIds';

const blocks = (...ids: string[]): Value => [
  ...ids.map((id) => ({ type: 'p', id, children: [{ text: id }] })),
];
const order = (editor: ReturnType<typeof headlessEditor>) =>
  editor.children.map((n) => n.id as string);

describe('moving blocks by their handles', () => {
  it.each<[string, string[], string, DropSide, string[]]>([
    ['one block down, below the target', ['a'], 'c', 'bottom', ['b', 'c', 'a', 'd']],
    ['one block down, above the target', ['a'], 'c', 'top', ['b', 'a', 'c', 'd']],
    ['one block up, above the target', ['d'], 'a', 'top', ['d', 'a', 'b', 'c']],
    ['one block up, below the target', ['d'], 'a', 'bottom', ['a', 'd', 'b', 'c']],
    ['two blocks apart keep their order', ['a', 'c'], 'd', 'bottom', ['b', 'd', 'a', 'c']],
    [
      'blocks given out of order move in document order',
      ['c', 'a'],
      'd',
      'top',
      ['b', 'a', 'c', 'd'],
    ],
    ['blocks around the target gather at it', ['a', 'd'], 'b', 'bottom', ['b', 'a', 'd', 'c']],
  ])('%s', (_name, dragged, target, side, expected) => {
    const editor = headlessEditor(blocks('a', 'b', 'c', 'd'));
    expect(moveBlocks(editor, dragged, target, side)).toBe(true);
    expect(order(editor)).toEqual(expected);
    // Moved blocks keep their ids and content, and one undo puts everything back.
    expect(editor.children.map((n) => editor.api.string([editor.children.indexOf(n)]))).toEqual(
      expected,
    );
    editor.undo();
    expect(order(editor)).toEqual(['a', 'b', 'c', 'd']);
  });

  it.each<[string, string[], string, DropSide]>([
    ['onto itself', ['b'], 'b', 'top'],
    ['to where it already is', ['b'], 'c', 'top'],
    ['below the block it follows', ['b'], 'a', 'bottom'],
    ['to an unknown target', ['b'], 'zz', 'top'],
    ['an unknown block', ['zz'], 'a', 'top'],
  ])('changes nothing when dropped %s', (_name, dragged, target, side) => {
    const editor = headlessEditor(blocks('a', 'b', 'c', 'd'));
    expect(moveBlocks(editor, dragged, target, side)).toBe(false);
    expect(order(editor)).toEqual(['a', 'b', 'c', 'd']);
    expect(editor.history.undos).toHaveLength(0);
  });
});

describe('the side of the block a drop lands on', () => {
  const block = { top: 100, height: 40 };
  it.each<
    [string, number | undefined, { top: number; height: number } | undefined, DropSide | null]
  >([
    ['upper half', 110, block, 'top'],
    ['just above the middle', 119.9, block, 'top'],
    ['the middle counts as lower', 120, block, 'bottom'],
    ['lower half', 139, block, 'bottom'],
    ['no pointer position', undefined, block, null],
    ['no block measured', 110, undefined, null],
    ['a block with no height', 100, { top: 100, height: 0 }, null],
  ])('%s', (_, y, rect, side) => {
    expect(dropSide(y, rect)).toBe(side);
  });
});

describe('ids for blocks loaded without one', () => {
  it('gives top-level blocks and rows of top-level tables new unique ids, outside the undo history', () => {
    const cell = { type: 'td', children: [{ type: 'p', children: [{ text: 'x' }] }] };
    const editor = headlessEditor([
      { type: 'p', children: [{ text: 'no id' }] },
      { type: 'p', id: 'keep1', children: [{ text: 'kept' }] },
      { type: 'table', children: [{ type: 'tr', children: [cell] }] },
    ]);
    ensureBlockIds(editor);
    const [first, second, table] = editor.children;
    expect(second.id).toBe('keep1');
    expect(first.id).toMatch(/^[0-9a-z]{1,5}$/);
    expect(table.id).toMatch(/^[0-9a-z]{1,5}$/);
    const row = table.children[0] as { id?: string; children: { id?: string }[] };
    expect(row.id).toMatch(/^[0-9a-z]{1,5}$/);
    // Cells and their paragraphs are not addressed by the selection and stay as loaded.
    expect(row.children[0].id).toBeUndefined();
    expect(new Set([first.id, table.id, row.id, 'keep1']).size).toBe(4);
    expect(editor.history.undos).toHaveLength(0);
  });
});
