import { describe, expect, it } from 'vitest';
import { act, render, waitFor } from '@testing-library/react';
import { Plate, PlateContent, createPlateEditor } from 'platejs/react';
import { editorOptions } from './plugins';

describe('cursor overlay', () => {
  it('keeps a selection visible while the editor has no focus, until it has it again', async () => {
    const editor = createPlateEditor({
      ...editorOptions,
      value: [{ type: 'p', children: [{ text: 'hello world' }] }],
    });
    const { container } = render(
      <Plate editor={editor}>
        <PlateContent />
      </Plate>,
    );
    const editable = container.querySelector('[contenteditable="true"]') as HTMLElement;
    act(() => editable.focus());
    act(() => {
      editor.tf.select({ anchor: { path: [0, 0], offset: 0 }, focus: { path: [0, 0], offset: 5 } });
    });
    // The editor ignores focus events while it is still moving the DOM selection.
    await act(() => new Promise((resolve) => setTimeout(resolve, 50)));
    act(() => editable.blur());
    await waitFor(() =>
      expect(container.querySelector('.nb-cursor-overlay')?.textContent).toBe('hello'),
    );
    act(() => editable.focus());
    await waitFor(() => expect(container.querySelector('.nb-cursor-overlay')).toBeNull());
  });
});
