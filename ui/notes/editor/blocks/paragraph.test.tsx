import { describe, expect, it } from 'vitest';
import { act, render } from '@testing-library/react';
import { Plate, PlateContent, createPlateEditor } from 'platejs/react';
import { editorOptions } from '../plugins';
import { computeEditableTargets } from '../testing/editableTargets';

// The placeholder of an empty paragraph follows the cursor (shown only while the editor has focus,
// by the style sheet).

describe('paragraph placeholder', () => {
  it('marks the empty top-level paragraph holding the cursor', async () => {
    computeEditableTargets();
    const editor = createPlateEditor({
      ...editorOptions,
      value: [
        { type: 'p', id: 'full', children: [{ text: 'text' }] },
        { type: 'p', id: 'empty', children: [{ text: '' }] },
        { type: 'blockquote', id: 'quote', children: [{ type: 'p', children: [{ text: '' }] }] },
        { type: 'p', id: 'other', children: [{ text: '' }] },
      ],
    });
    const { container } = render(
      <Plate editor={editor}>
        <PlateContent />
      </Plate>,
    );
    const placeholders = () =>
      [...container.querySelectorAll('p[data-placeholder]')].map((p) =>
        p.closest('[data-block-id]')?.getAttribute('data-block-id'),
      );
    // The editor tells of a change in a later microtask.
    const move = (path: number[], offset = 0) =>
      act(async () => {
        editor.tf.focus();
        editor.tf.select({ path, offset });
      });

    await move([1, 0]);
    expect(placeholders()).toEqual(['empty']);
    await move([3, 0]);
    expect(placeholders()).toEqual(['other']);
    // Not in a nested paragraph, nor in one with text.
    await move([2, 0, 0]);
    expect(placeholders()).toEqual([]);
    await move([0, 0], 2);
    expect(placeholders()).toEqual([]);
    // The cursor's paragraph emptied: the placeholder comes with it.
    await act(async () =>
      editor.tf.delete({
        at: { anchor: { path: [0, 0], offset: 0 }, focus: { path: [0, 0], offset: 4 } },
      }),
    );
    expect(placeholders()).toEqual(['full']);
    // Leaving the editor keeps the mark where the cursor stays; the style sheet hides it then.
    await act(async () => editor.tf.blur());
    expect(placeholders()).toEqual(['full']);
  });
});
