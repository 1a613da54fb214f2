import { ElementApi, type Path, type Point, type SlateEditor, TextApi } from 'platejs';

/** Where a typed character lands: its text block and the block's text before the cursor. */
export interface TypingContext {
  editor: SlateEditor;
  blockPath: Path;
  blockType: string;
  /** The block's text from its start to the cursor. */
  before: string;
  /** The character being typed. */
  char: string;
}

/** Blocks whose text the typed rules read (a code line never: code is typed as it is). */
const TEXT_BLOCKS = new Set([
  'p',
  'h1',
  'h2',
  'h3',
  'h4',
  'h5',
  'h6',
  'blockquote',
  'toggle',
  'action_item',
  'lic',
]);

export function typingContext(editor: SlateEditor, char: string): TypingContext | null {
  const { selection } = editor;
  if (!selection || !editor.api.isCollapsed()) return null;
  const entry = editor.api.block();
  if (!entry) return null;
  const [block, blockPath] = entry;
  if (!ElementApi.isElement(block) || !TEXT_BLOCKS.has(block.type)) return null;
  // Inside inline code the characters are kept as typed.
  const marks = editor.api.marks();
  if (marks?.code) return null;
  const before = editor.api.string({
    anchor: editor.api.start(blockPath)!,
    focus: selection.anchor,
  });
  return { editor, blockPath, blockType: block.type, before, char };
}

/** The point at a string offset of a block's text (the offset counts the text leaves in order). */
export function pointAtOffset(editor: SlateEditor, blockPath: Path, offset: number): Point {
  let remaining = offset;
  let last: Point | null = null;
  for (const [node, path] of editor.api.nodes({ at: blockPath, match: (n) => TextApi.isText(n) })) {
    const length = (node as { text: string }).text.length;
    if (remaining <= length) return { path, offset: remaining };
    remaining -= length;
    last = { path, offset: length };
  }
  return last ?? editor.api.start(blockPath)!;
}

/** Removes the block's characters between two string offsets. */
export function deleteOffsets(editor: SlateEditor, blockPath: Path, from: number, to: number) {
  if (to <= from) return;
  editor.tf.delete({
    at: {
      anchor: pointAtOffset(editor, blockPath, from),
      focus: pointAtOffset(editor, blockPath, to),
    },
  });
}
