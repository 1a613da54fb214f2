import { describe, expect, it } from 'vitest';
import { act, fireEvent, render, screen } from '@testing-library/react';
import { TogglePlugin } from '@platejs/toggle/react';
import { Plate, PlateContent, createPlateEditor } from 'platejs/react';
import { editorOptions } from '../plugins';

const p = (id: string, text: string, indent?: number) => ({
  type: 'p',
  id,
  ...(indent ? { indent } : {}),
  children: [{ text }],
});

function renderToggle() {
  const editor = createPlateEditor({
    ...editorOptions,
    value: [
      { type: 'toggle', id: 't1', children: [{ text: 'More' }] },
      p('c1', 'inside', 1),
      p('c2', 'deeper', 2),
      p('a1', 'after'),
    ],
  });
  render(
    <Plate editor={editor}>
      <PlateContent />
    </Plate>,
  );
  return editor;
}

const hidden = (text: string) => screen.getByText(text).closest('[style*="height: 0"]') !== null;
const index = (editor: ReturnType<typeof renderToggle>) =>
  editor.getOption(TogglePlugin, 'toggleIndex');

describe('toggles', () => {
  it('hide the blocks indented under them while closed, and show them when opened', () => {
    renderToggle();
    expect([hidden('inside'), hidden('deeper'), hidden('after')]).toEqual([true, true, false]);
    fireEvent.click(screen.getByRole('button', { expanded: false }));
    expect([hidden('inside'), hidden('deeper'), hidden('after')]).toEqual([false, false, false]);
    fireEvent.click(screen.getByRole('button', { expanded: true }));
    expect(hidden('inside')).toBe(true);
  });

  it('keep their index through typing; indenting a block under a closed toggle hides it', async () => {
    const editor = renderToggle();
    const before = index(editor);
    expect(before?.get('c2')).toEqual(['t1']);
    // The editor reports a change after the operations' microtask.
    await act(async () => {
      editor.tf.select(editor.api.end([3]));
      editor.tf.insertText('ward');
    });
    expect(screen.getByText('afterward')).toBeInTheDocument();
    expect(index(editor)).toBe(before);
    await act(async () => editor.tf.setNodes({ indent: 1 }, { at: [3] }));
    expect(index(editor)?.get('a1')).toEqual(['t1']);
    expect(hidden('afterward')).toBe(true);
  });
});
