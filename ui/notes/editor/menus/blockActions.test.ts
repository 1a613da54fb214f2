import { describe, expect, it } from 'vitest';
import { headlessEditor, withoutIds } from '../testing/headlessEditor';
import {
  alignBlocks,
  deleteBlocks,
  duplicateBlocks,
  shiftIndent,
  turnBlocksInto,
} from './blockActions';

const doc = () =>
  headlessEditor([
    { type: 'p', id: 'a0001', children: [{ text: 'a' }] },
    { type: 'p', id: 'b0001', listStyleType: 'disc', indent: 1, children: [{ text: 'b' }] },
    { type: 'p', id: 'c0001', children: [{ text: 'c' }] },
  ]);

describe('block menu actions', () => {
  it('deletes the selected blocks', () => {
    const editor = doc();
    deleteBlocks(editor, [[2], [0]]);
    expect(editor.children.map((n) => n.id)).toEqual(['b0001']);
    expect(editor.selection?.anchor.path[0]).toBe(0);
  });

  it('duplicates after the last selected block with new ids', () => {
    const editor = doc();
    duplicateBlocks(editor, [[1], [0]]);
    expect(editor.api.string([]).length).toBeGreaterThan(0);
    expect(editor.children.map((n) => editor.api.string(editor.api.findPath(n)))).toEqual([
      'a',
      'b',
      'a',
      'b',
      'c',
    ]);
    const ids = editor.children.map((n) => n.id);
    expect(new Set(ids).size).toBe(ids.length);
  });

  it('turns a list item into a heading without its list fields', () => {
    const editor = doc();
    turnBlocksInto(editor, [[1]], 'h2');
    expect(withoutIds(editor.children)[1]).toEqual({ type: 'h2', children: [{ text: 'b' }] });
  });

  it('indents, outdents to nothing, and aligns', () => {
    const editor = doc();
    shiftIndent(editor, [[0]], 1);
    expect(editor.children[0].indent).toBe(1);
    shiftIndent(editor, [[0]], -1);
    expect('indent' in editor.children[0]).toBe(false);
    alignBlocks(editor, [[2]], 'center');
    expect(editor.children[2].align).toBe('center');
  });
});
