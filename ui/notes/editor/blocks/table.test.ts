import { describe, expect, it } from 'vitest';
import { headlessEditor } from '../testing/headlessEditor';

const cell = (text: string) => ({ type: 'td', children: [{ type: 'p', children: [{ text }] }] });

describe('tables', () => {
  it('Tab and Shift+Tab move to the next and the previous cell, not indenting', () => {
    const editor = headlessEditor([
      { type: 'table', children: [{ type: 'tr', children: [cell('a'), cell('b')] }] },
      { type: 'p', children: [{ text: '' }] },
    ]);
    editor.tf.select(editor.api.start([0, 0, 0]));
    editor.tf.tab({ reverse: false });
    expect(editor.selection?.anchor.path.slice(0, 3)).toEqual([0, 0, 1]);
    editor.tf.tab({ reverse: true });
    expect(editor.selection?.anchor.path.slice(0, 3)).toEqual([0, 0, 0]);
    expect(JSON.stringify(editor.children)).not.toContain('indent');
  });
});
