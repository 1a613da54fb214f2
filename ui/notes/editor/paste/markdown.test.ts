import { describe, expect, it } from 'vitest';
import { headlessEditor, withoutIds } from '../testing/headlessEditor';

/** A clipboard holding only the given kinds of data. */
const clipboard = (data: Record<string, string>) =>
  ({
    getData: (type: string) => data[type] ?? '',
    types: Object.keys(data),
    files: [] as unknown as FileList,
    items: [],
  }) as unknown as DataTransfer;

const paste = (text: string, extra: Record<string, string> = {}) => {
  const editor = headlessEditor();
  editor.tf.insertData(clipboard({ 'text/plain': text, ...extra }));
  return withoutIds(editor.children);
};

describe('pasting plain text', () => {
  it('reads a Markdown list as "ul" with "li" and "lic", not as list paragraphs', () => {
    expect(paste('- a')[0]).toEqual({
      type: 'ul',
      children: [{ type: 'li', children: [{ type: 'lic', children: [{ text: 'a' }] }] }],
    });
    expect(paste('1. one\n2. two')[0]).toMatchObject({
      type: 'ol',
      children: [{ type: 'li' }, { type: 'li' }],
    });
  });

  it('reads headings, quotations, fenced code with its language and marks', () => {
    const nodes = paste('# T\n\n> q\n\n```js\nlet a;\nlet b;\n```\n\n**b** *i* `c`');
    expect(nodes[0]).toEqual({ type: 'h1', children: [{ text: 'T' }] });
    expect(nodes[1]).toMatchObject({ type: 'blockquote' });
    expect(nodes[2]).toEqual({
      type: 'code_block',
      lang: 'js',
      children: [
        { type: 'code_line', children: [{ text: 'let a;' }] },
        { type: 'code_line', children: [{ text: 'let b;' }] },
      ],
    });
    expect(nodes[3]).toEqual({
      type: 'p',
      children: [
        { text: 'b', bold: true },
        { text: ' ' },
        { text: 'i', italic: true },
        { text: ' ' },
        { text: 'c', code: true },
      ],
    });
  });

  it('keeps braces and angle brackets of plain text as text', () => {
    expect(paste('a {b} <c> d')).toEqual([{ type: 'p', children: [{ text: 'a {b} <c> d' }] }]);
  });

  it('does not read text as Markdown when the clipboard also holds HTML', () => {
    expect(paste('- a', { 'text/html': '<p>- a</p>' })[0]).toEqual({
      type: 'p',
      children: [{ text: '- a' }],
    });
  });
});
