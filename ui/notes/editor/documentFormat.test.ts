import { freeze } from '@reduxjs/toolkit';
import { describe, expect, it } from 'vitest';
import { newElementId, openedValue, withoutTransient, type DocumentValue } from './documentFormat';
import { headlessEditor, withoutIds } from './testing/headlessEditor';

const ID = /^[0-9a-z]{1,5}$/;

describe('element ids', () => {
  it('are the first five base-36 digits of a random fraction', () => {
    expect(newElementId(() => 0.5)).toBe('i');
    expect(newElementId(() => 0.123456789)).toBe((0.123456789).toString(36).slice(2, 7));
    for (let i = 0; i < 50; i++) expect(newElementId()).toMatch(ID);
  });

  it('keeps a loaded document as it is and gives the new half of a split a new id', () => {
    const editor = headlessEditor([
      { type: 'p', children: [{ text: 'ab' }] },
      { type: 'p', id: 'kept1', children: [{ text: 'cd' }] },
    ]);
    expect(editor.children[0].id).toBeUndefined();
    expect(editor.children[1].id).toBe('kept1');
    editor.tf.select({ path: [1, 0], offset: 1 });
    editor.tf.insertBreak();
    expect(editor.children[1].id).toBe('kept1');
    expect(editor.children[2].id).toMatch(ID);
    expect(editor.children[2].id).not.toBe('kept1');
  });

  it('keeps an inserted element its id unless the document already has it', () => {
    const editor = headlessEditor([{ type: 'p', id: 'aaaaa', children: [{ text: 'x' }] }]);
    editor.tf.insertNodes({ type: 'p', id: 'bbbbb', children: [{ text: 'new' }] }, { at: [1] });
    editor.tf.insertNodes({ type: 'p', id: 'aaaaa', children: [{ text: 'dup' }] }, { at: [2] });
    expect(editor.children[1].id).toBe('bbbbb');
    expect(editor.children[2].id).toMatch(ID);
    expect(editor.children[2].id).not.toBe('aaaaa');
  });

  it('an empty new document is one paragraph without id; Enter gives the second one an id', () => {
    const value = openedValue(undefined) as DocumentValue;
    expect(value).toEqual([{ type: 'p', children: [{ text: '' }] }]);
    const editor = headlessEditor(value);
    editor.tf.insertBreak();
    expect(editor.children[0].id).toBeUndefined();
    expect(editor.children[1].id).toMatch(ID);
  });
});

describe('opening stored content', () => {
  it.each([
    [undefined, [{ type: 'p', children: [{ text: '' }] }]],
    [null, [{ type: 'p', children: [{ text: '' }] }]],
    [[], [{ type: 'p', children: [{ text: '' }] }]],
    ['', [{ type: 'p', children: [{ text: '' }] }]],
    ['<p>html</p>', '<p>html</p>'],
    [[{ type: 'h1', children: [{ text: 'x' }] }], [{ type: 'h1', children: [{ text: 'x' }] }]],
  ])('%j opens as %j', (content, expected) => {
    expect(openedValue(content)).toEqual(expected);
  });
});

describe('normalisation', () => {
  it('appends a paragraph after a last block of another kind', () => {
    const editor = headlessEditor([{ type: 'p', children: [{ text: 'a' }] }]);
    editor.tf.insertNodes({ type: 'h2', children: [{ text: 'end' }] }, { at: [1] });
    expect(withoutIds(editor.children).map((n) => (n as { type: string }).type)).toEqual([
      'p',
      'h2',
      'p',
    ]);
  });

  it('removes a mark set to false instead of keeping the key', () => {
    const editor = headlessEditor([{ type: 'p', children: [{ text: 'a', bold: true }] }]);
    editor.tf.setNodes({ bold: false }, { at: [0, 0] });
    expect(editor.children[0].children[0]).toEqual({ text: 'a' });
  });

  it('gives a void element exactly the empty text', () => {
    const editor = headlessEditor([{ type: 'p', children: [{ text: 'a' }] }]);
    editor.tf.insertNodes(
      { type: 'hr', children: [{ text: 'x' }, { text: 'y' }] },
      {
        at: [1],
      },
    );
    expect(editor.children[1].children).toEqual([{ text: '' }]);
  });

  it('keeps inline content starting and ending with text', () => {
    const editor = headlessEditor([{ type: 'p', children: [{ text: 'a' }] }]);
    editor.tf.insertNodes(
      { type: 'p', children: [{ type: 'a', url: 'https://x.org', children: [{ text: 'l' }] }] },
      { at: [1] },
    );
    const kids = withoutIds(editor.children[1].children);
    expect(kids[0]).toEqual({ text: '' });
    expect(kids[kids.length - 1]).toEqual({ text: '' });
  });
});

describe('transient parts of the value', () => {
  it('drops input nodes of menus and draft comment marks, merging the text around them', () => {
    const value: DocumentValue = [
      {
        type: 'p',
        children: [
          { text: 'a' },
          { type: 'slash_input', children: [{ text: '' }] },
          { text: 'b' },
          { text: 'c', comment: true, comment_draft: true },
          { text: 'd', comment: true, comment_x1: true, commentTransient: true },
        ],
      },
    ];
    expect(withoutTransient(value)).toEqual([
      {
        type: 'p',
        children: [{ text: 'abc' }, { text: 'd', comment: true, comment_x1: true }],
      },
    ]);
  });

  it('cleans a frozen block once; a block that may still change is cleaned every time', () => {
    const withMenu = (): DocumentValue => [
      { type: 'p', children: [{ text: 'a' }, { type: 'slash_input', children: [{ text: '' }] }] },
    ];
    const frozen = freeze(withMenu(), true);
    const first = withoutTransient(frozen);
    expect(first).toEqual([{ type: 'p', children: [{ text: 'a' }] }]);
    expect(withoutTransient([...frozen])[0]).toBe(first[0]);

    const open = withMenu();
    expect(withoutTransient(open)[0].children).toEqual([{ text: 'a' }]);
    open[0].children.push({ type: 'mention_input', children: [{ text: '' }] }, { text: 'b' });
    expect(withoutTransient(open)[0].children).toEqual([{ text: 'ab' }]);
  });

  it('returns the same value when nothing is transient', () => {
    const value: DocumentValue = [{ type: 'p', children: [{ text: 'a', comment_k: true }] }];
    expect(withoutTransient(value)).toBe(value);
  });
});
