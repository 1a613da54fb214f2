import { describe, expect, it } from 'vitest';
import type { Value } from 'platejs';
import { headlessEditor, withoutIds } from './testing/headlessEditor';
import { insertParagraphBeside } from './keys';

const types = (nodes: unknown[]) => withoutIds(nodes).map((n) => (n as { type: string }).type);

describe('keys in text', () => {
  it('Enter at the end of a heading adds a paragraph below and moves into it', () => {
    const editor = headlessEditor([{ type: 'h2', children: [{ text: 'Title' }] }]);
    editor.tf.insertBreak();
    expect(types(editor.children)).toEqual(['h2', 'p']);
    expect(editor.selection?.anchor.path).toEqual([1, 0]);
  });

  it('Enter at the start of a heading adds a paragraph above and stays in the heading', () => {
    const editor = headlessEditor([{ type: 'h2', children: [{ text: 'Title' }] }]);
    editor.tf.select(editor.api.start([0]));
    editor.tf.insertBreak();
    expect(types(editor.children)).toEqual(['p', 'h2', 'p']);
    expect(editor.selection?.anchor.path).toEqual([1, 0]);
  });

  it('Enter in the middle of a heading splits it into two headings', () => {
    const editor = headlessEditor([{ type: 'h3', children: [{ text: 'ab' }] }]);
    editor.tf.select({ path: [0, 0], offset: 1 });
    editor.tf.insertBreak();
    expect(types(editor.children).slice(0, 2)).toEqual(['h3', 'h3']);
  });

  it('Enter in a quotation adds a line break; in an empty one it makes a paragraph', () => {
    const editor = headlessEditor([{ type: 'blockquote', children: [{ text: 'a' }] }]);
    editor.tf.insertBreak();
    expect(withoutIds(editor.children)[0]).toEqual({
      type: 'blockquote',
      children: [{ text: 'a\n' }],
    });
    const empty = headlessEditor([{ type: 'blockquote', children: [{ text: '' }] }]);
    empty.tf.insertBreak();
    expect(types(empty.children)[0]).toBe('p');
  });

  it.each<[string, Value, object]>([
    [
      'level 2 goes to level 1',
      [{ type: 'p', listStyleType: 'disc', indent: 2, children: [{ text: '' }] }],
      { type: 'p', listStyleType: 'disc', indent: 1, children: [{ text: '' }] },
    ],
    [
      'level 1 stops being a list item',
      [{ type: 'p', listStyleType: 'decimal', indent: 1, children: [{ text: '' }] }],
      { type: 'p', children: [{ text: '' }] },
    ],
  ])('Enter in an empty list item: %s', (_name, value, expected) => {
    const editor = headlessEditor(value);
    editor.tf.insertBreak();
    expect(withoutIds(editor.children)[0]).toEqual(expected);
  });

  it('Backspace right after a rule selects it instead of deleting', () => {
    const editor = headlessEditor([
      { type: 'hr', children: [{ text: '' }] },
      { type: 'p', children: [{ text: 'x' }] },
    ]);
    editor.tf.select(editor.api.start([1]));
    editor.tf.deleteBackward('character');
    expect(types(editor.children)).toEqual(['hr', 'p']);
    expect(editor.selection?.anchor.path.slice(0, 1)).toEqual([0]);
  });

  it('Backspace at the start of a code block turns its lines into paragraphs', () => {
    const editor = headlessEditor([
      {
        type: 'code_block',
        children: [
          { type: 'code_line', children: [{ text: 'a' }] },
          { type: 'code_line', children: [{ text: 'b' }] },
        ],
      },
    ]);
    editor.tf.select(editor.api.start([0]));
    editor.tf.deleteBackward('character');
    expect(types(editor.children)).toEqual(['p', 'p']);
  });

  it('Tab in a code block indents its line by two spaces; elsewhere it raises the indent level', () => {
    const code = headlessEditor([
      { type: 'code_block', children: [{ type: 'code_line', children: [{ text: 'x' }] }] },
    ]);
    code.tf.select(code.api.start([0]));
    code.tf.tab({ reverse: false });
    expect(code.api.string([0])).toBe('  x');
    const text = headlessEditor([{ type: 'p', children: [{ text: 'x' }] }]);
    text.tf.tab({ reverse: false });
    expect(text.children[0].indent).toBe(1);
    text.tf.tab({ reverse: true });
    expect('indent' in text.children[0]).toBe(false);
  });

  it('Ctrl+Enter and Ctrl+Shift+Enter add a paragraph after or before the top-level block', () => {
    const editor = headlessEditor([{ type: 'h1', children: [{ text: 'T' }] }]);
    insertParagraphBeside(editor, false);
    expect(editor.selection?.anchor.path).toEqual([1, 0]);
    editor.tf.select(editor.api.start([0]));
    insertParagraphBeside(editor, true);
    expect(types(editor.children)).toEqual(['p', 'h1', 'p']);
    expect(editor.selection?.anchor.path).toEqual([0, 0]);
  });
});
