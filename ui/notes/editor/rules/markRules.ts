import type { SlateEditor } from 'platejs';
import type { TypedRule } from './blockRules';
import { deleteOffsets, pointAtOffset, type TypingContext } from './textContext';

interface MarkRule {
  open: string;
  marks: string[];
}

/**
 * Markers around text, in the order they are tried. A marker of several characters closes in
 * reverse ("__*" closes with "*__").
 */
const MARK_RULES: MarkRule[] = [
  { open: '***', marks: ['bold', 'italic'] },
  { open: '__*', marks: ['underline', 'italic'] },
  { open: '__**', marks: ['underline', 'bold'] },
  { open: '___***', marks: ['underline', 'bold', 'italic'] },
  { open: '**', marks: ['bold'] },
  { open: '__', marks: ['underline'] },
  { open: '*', marks: ['italic'] },
  { open: '_', marks: ['italic'] },
  { open: '~~', marks: ['strikethrough'] },
  { open: '^', marks: ['superscript'] },
  { open: '~', marks: ['subscript'] },
  { open: '==', marks: ['highlight'] },
  { open: '≡', marks: ['highlight'] },
  { open: '`', marks: ['code'] },
];

/** Asterisks and underscores combine into one marker; other markers repeat their own character. */
const sameFamily = (c: string, open: string) =>
  /^[*_]+$/.test(open) ? c === '*' || c === '_' : c === open[0];

const reverse = (s: string) => [...s].reverse().join('');
const isSpace = (c: string | undefined) => c !== undefined && /\s/.test(c);

/**
 * Where the opening marker is: the nearest occurrence that leaves non-empty text between, not
 * beginning or ending with white space, and is not part of a longer run of the marker's
 * characters (so "**bold*" does not close an italic at the second asterisk).
 */
function findOpening(text: string, open: string): number {
  const last = open[open.length - 1];
  for (let i = text.lastIndexOf(open); i >= 0; i = i === 0 ? -1 : text.lastIndexOf(open, i - 1)) {
    const between = text.slice(i + open.length);
    if (between === '' || isSpace(between[0]) || isSpace(between[between.length - 1])) continue;
    if (between[0] === last) continue;
    if (i > 0 && sameFamily(text[i - 1], open)) continue;
    return i;
  }
  return -1;
}

function applyMarkRule(editor: SlateEditor, ctx: TypingContext, rule: MarkRule): boolean {
  const close = reverse(rule.open);
  if (ctx.char !== close[close.length - 1]) return false;
  const closeHead = close.slice(0, -1);
  if (!ctx.before.endsWith(closeHead)) return false;
  const text = ctx.before.slice(0, ctx.before.length - closeHead.length);
  const start = findOpening(text, rule.open);
  if (start < 0) return false;
  const { blockPath } = ctx;
  const innerStart = start + rule.open.length;
  const innerEnd = text.length;
  editor.tf.withoutNormalizing(() => {
    // Closing marker first, so the offsets of the opening one stay valid.
    deleteOffsets(editor, blockPath, innerEnd, ctx.before.length);
    const range = {
      anchor: pointAtOffset(editor, blockPath, innerStart),
      focus: pointAtOffset(editor, blockPath, innerEnd),
    };
    const ref = editor.api.rangeRef(range);
    editor.tf.setNodes(Object.fromEntries(rule.marks.map((m) => [m, true])), {
      at: range,
      match: (n) => 'text' in n,
      split: true,
    });
    deleteOffsets(editor, blockPath, start, innerStart);
    const marked = ref.unref();
    if (marked) editor.tf.select(marked.focus);
  });
  // What is typed next is plain again.
  for (const mark of rule.marks) editor.tf.removeMark(mark);
  return true;
}

export const markRules: TypedRule[] = MARK_RULES.map((rule) => ({
  name: `mark ${rule.open}`,
  apply: (ctx) => applyMarkRule(ctx.editor, ctx, rule),
}));
