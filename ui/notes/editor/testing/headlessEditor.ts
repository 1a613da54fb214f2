import { createPlateEditor } from 'platejs/react';
import type { Value } from 'platejs';
import { editorOptions } from '../plugins';
import type { DocumentNode } from '../documentFormat';

/** An editor without a screen, holding `value`, with the cursor at the end of its first block. */
export function headlessEditor(value: Value = [{ type: 'p', children: [{ text: '' }] }]) {
  const editor = createPlateEditor({ ...editorOptions, value });
  editor.tf.select(editor.api.end([0]));
  return editor;
}

/** Types characters one by one, as keys do. */
export function typeText(editor: ReturnType<typeof headlessEditor>, text: string) {
  for (const char of text) editor.tf.insertText(char);
}

/** The value without element ids, which are random. */
export function withoutIds(nodes: unknown): DocumentNode[] {
  return JSON.parse(JSON.stringify(nodes, (key, v) => (key === 'id' ? undefined : v)));
}
