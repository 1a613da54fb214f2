import { describe, expect, it } from 'vitest';
import { headlessEditor } from './testing/headlessEditor';

// A paragraph as large as a picture stored in a document.
const bulky = () => [
  { type: 'p', children: [{ text: 'x'.repeat(200_000) }] },
  { type: 'p', children: [{ text: 'last' }] },
];

describe('the editor as JSON', () => {
  it('is its size and selection, not its document, history or plugins', () => {
    const editor = headlessEditor(bulky());
    editor.tf.insertText('typed');
    const json = JSON.stringify(editor);
    expect(json.length).toBeLessThan(500);
    expect(JSON.parse(json)).toEqual({ blocks: 2, selection: editor.selection });
    // A lookup that misses still finds nothing, without an error.
    expect(editor.api.node([2])).toBeUndefined();
  });

  it('keeps the editor out of its own keys', () => {
    expect(Object.keys(headlessEditor())).not.toContain('toJSON');
  });
});
