import type { SlateEditor, TElement } from 'platejs';

/** The block kinds "Turn into" offers, with the label the drop-down shows for each. */
export const TURN_INTO = [
  { type: 'p', label: '文本' },
  { type: 'h1', label: '标题 1' },
  { type: 'h2', label: '标题 2' },
  { type: 'h3', label: '标题 3' },
  { type: 'blockquote', label: '引用' },
] as const;

/**
 * The drop-down's label: the type of all the top-level blocks touched by the selection when
 * they share one, else "文本"; "文本" also for any type it does not offer.
 */
export function turnIntoLabel(types: string[]): string {
  const first = types[0];
  if (!first || types.some((t) => t !== first)) return '文本';
  return TURN_INTO.find((k) => k.type === first)?.label ?? '文本';
}

export function selectedTopTypes(editor: SlateEditor): string[] {
  if (!editor.selection) return [];
  return Array.from(
    editor.api.nodes({ at: editor.selection, mode: 'highest', match: (_n, p) => p.length === 1 }),
  ).map(([n]) => (n as TElement).type);
}

/** Turns the selected blocks into `type`, or all of them into paragraphs when any already is. */
export function turnInto(editor: SlateEditor, type: string) {
  editor.tf.toggleBlock(type);
}
