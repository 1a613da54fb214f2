import type { Path, SlateEditor } from 'platejs';
import type { TypedRule } from './blockRules';
import { deleteOffsets, pointAtOffset, type TypingContext } from './textContext';

/** Typed characters just before the cursor and what replaces them, in the order they are tried. */
const SUBSTITUTIONS: [string, string][] = [
  // punctuation
  ['--', '—'],
  ['...', '…'],
  ['>>', '»'],
  ['<<', '«'],
  // legal signs
  ['(tm)', '™'],
  ['(TM)', '™'],
  ['(r)', '®'],
  ['(R)', '®'],
  ['(c)', '©'],
  ['(C)', '©'],
  // legal HTML names
  ['&trade;', '™'],
  ['&reg;', '®'],
  ['&copy;', '©'],
  ['&sect;', '§'],
  // arrows
  ['->', '→'],
  ['<-', '←'],
  ['=>', '⇒'],
  ['<=', '⇐'],
  ['≤=', '⇐'],
  // comparison
  ['!>', '≯'],
  ['!<', '≮'],
  ['>=', '≥'],
  ['<=', '≤'],
  ['!>=', '≱'],
  ['!<=', '≰'],
  // equality
  ['!=', '≠'],
  ['==', '≡'],
  ['!==', '≢'],
  ['≠=', '≢'],
  ['~=', '≈'],
  ['!~=', '≉'],
  // operations
  ['+-', '±'],
  ['%%', '‰'],
  ['%%%', '‱'],
  ['‰%', '‱'],
  ['//', '÷'],
  // fractions
  ['1/2', '½'],
  ['1/3', '⅓'],
  ['1/4', '¼'],
  ['1/5', '⅕'],
  ['1/6', '⅙'],
  ['1/7', '⅐'],
  ['1/8', '⅛'],
  ['1/9', '⅑'],
  ['1/10', '⅒'],
  ['2/3', '⅔'],
  ['2/5', '⅖'],
  ['3/4', '¾'],
  ['3/5', '⅗'],
  ['3/8', '⅜'],
  ['4/5', '⅘'],
  ['5/6', '⅚'],
  ['5/8', '⅝'],
  ['7/8', '⅞'],
  // superscript and subscript signs
  ['^o', '°'],
  ['^+', '⁺'],
  ['^-', '⁻'],
  ['~+', '₊'],
  ['~-', '₋'],
  // superscript and subscript digits
  ...[...'0123456789'].map((d, i): [string, string] => [`^${d}`, '⁰¹²³⁴⁵⁶⁷⁸⁹'[i]]),
  ...[...'0123456789'].map((d, i): [string, string] => [`~${d}`, '₀₁₂₃₄₅₆₇₈₉'[i]]),
];

/** The last substitution, undone by a Backspace right after it. */
interface Substituted {
  blockPath: Path;
  /** Offset in the block's text where the result starts. */
  offset: number;
  result: string;
  typed: string;
}

const lastSubstitution = new WeakMap<SlateEditor, Substituted>();
const substituting = new WeakSet<SlateEditor>();

function replaceBefore(ctx: TypingContext, removed: number, result: string, typed: string) {
  const { editor, blockPath, before } = ctx;
  const offset = before.length - removed;
  substituting.add(editor);
  try {
    deleteOffsets(editor, blockPath, offset, before.length);
    editor.tf.insertText(result);
  } finally {
    substituting.delete(editor);
  }
  lastSubstitution.set(editor, { blockPath, offset, result, typed });
}

/** A quote typed after a text holding an opening quote makes the pair curly. */
function quoteRule(straight: string, open: string, close: string): TypedRule {
  return {
    name: `quotes ${straight}`,
    apply: (ctx) => {
      if (ctx.char !== straight) return false;
      const start = ctx.before.lastIndexOf(straight);
      if (start < 0) return false;
      // The quoted text is not empty and does not begin or end with white space.
      const between = ctx.before.slice(start + 1);
      if (between === '' || /^\s|\s$/.test(between)) return false;
      const { editor, blockPath } = ctx;
      substituting.add(editor);
      try {
        editor.tf.insertText(open, {
          at: {
            anchor: pointAtOffset(editor, blockPath, start),
            focus: pointAtOffset(editor, blockPath, start + 1),
          },
        });
        editor.tf.select(pointAtOffset(editor, blockPath, ctx.before.length));
        editor.tf.insertText(close);
      } finally {
        substituting.delete(editor);
      }
      lastSubstitution.set(editor, {
        blockPath,
        offset: ctx.before.length,
        result: close,
        typed: straight,
      });
      return true;
    },
  };
}

/**
 * Whether the word being typed is a web address ("https://…", "www.…"): its characters are kept
 * as typed so that it can become a link ("//" would otherwise turn into "÷").
 */
function typingAddress(before: string, char: string): boolean {
  const word = (before + char).split(/\s/).pop() ?? '';
  return /^[a-z][a-z0-9+.-]*:\/\//i.test(word) || /^www\./i.test(word);
}

export const substitutionRules: TypedRule[] = [
  quoteRule('"', '“', '”'),
  quoteRule("'", '‘', '’'),
  ...SUBSTITUTIONS.map(([match, result]): TypedRule => ({
    name: `substitute ${match}`,
    apply: (ctx) => {
      if (typingAddress(ctx.before, ctx.char)) return false;
      const typed = ctx.before + ctx.char;
      if (!typed.endsWith(match)) return false;
      replaceBefore(ctx, match.length - 1, result, match);
      return true;
    },
  })),
];

/** Any change other than a substitution itself ends the chance to undo it with Backspace. */
export function noteOperation(editor: SlateEditor) {
  if (!substituting.has(editor)) lastSubstitution.delete(editor);
}

/**
 * Backspace right after a substitution puts the typed characters back. Returns whether it did.
 */
export function undoSubstitution(editor: SlateEditor): boolean {
  const last = lastSubstitution.get(editor);
  const { selection } = editor;
  if (!last || !selection || !editor.api.isCollapsed()) return false;
  const end = last.offset + last.result.length;
  const at = pointAtOffset(editor, last.blockPath, end);
  if (at.offset !== selection.anchor.offset || at.path.join() !== selection.anchor.path.join()) {
    return false;
  }
  const text = editor.api.string(last.blockPath);
  if (text.slice(last.offset, end) !== last.result) return false;
  substituting.add(editor);
  try {
    deleteOffsets(editor, last.blockPath, last.offset, end);
    editor.tf.insertText(last.typed);
  } finally {
    substituting.delete(editor);
  }
  lastSubstitution.delete(editor);
  return true;
}
