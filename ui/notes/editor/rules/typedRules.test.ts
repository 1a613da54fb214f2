import { describe, expect, it } from 'vitest';
import { headlessEditor, typeText, withoutIds } from '../testing/headlessEditor';

const p = (...children: object[]) => ({ type: 'p', children });
const t = (text: string, marks: object = {}) => ({ text, ...marks });
const trailing = p(t(''));

/** Typed input in an empty paragraph → the document it leaves. */
const CASES: [string, object[]][] = [
  // block rules
  ['# Title', [{ type: 'h1', children: [t('Title')] }, trailing]],
  ['### x', [{ type: 'h3', children: [t('x')] }, trailing]],
  ['###### x', [{ type: 'h6', children: [t('x')] }, trailing]],
  ['> said', [{ type: 'blockquote', children: [t('said')] }, trailing]],
  ['```', [{ type: 'code_block', children: [{ type: 'code_line', children: [t('')] }] }, trailing]],
  ['+ more', [{ type: 'toggle', children: [t('more')] }, trailing]],
  ['---', [{ type: 'hr', children: [t('')] }, trailing]],
  ['___ ', [{ type: 'hr', children: [t('')] }, trailing]],
  // mark rules
  ['**bold**', [p(t('bold', { bold: true }))]],
  ['*it*', [p(t('it', { italic: true }))]],
  ['_it_', [p(t('it', { italic: true }))]],
  ['__u__', [p(t('u', { underline: true }))]],
  ['***bi***', [p(t('bi', { bold: true, italic: true }))]],
  ['__*ui*__', [p(t('ui', { underline: true, italic: true }))]],
  ['__**ub**__', [p(t('ub', { underline: true, bold: true }))]],
  ['___***all***___', [p(t('all', { underline: true, bold: true, italic: true }))]],
  ['~~s~~', [p(t('s', { strikethrough: true }))]],
  ['x^a^', [p(t('x'), t('a', { superscript: true }))]],
  ['H~a~', [p(t('H'), t('a', { subscript: true }))]],
  ['==hi==', [p(t('hi', { highlight: true }))]],
  ['`c`', [p(t('c', { code: true }))]],
  ['a **b** c', [p(t('a '), t('b', { bold: true }), t(' c'))]],
  ['** b**', [p(t('** b**'))]],
  ['**b **', [p(t('**b **'))]],
  // text substitutions
  ['a--b', [p(t('a—b'))]],
  ['wait...', [p(t('wait…'))]],
  ['>>', [p(t('»'))]],
  ['(c) (TM) (r)', [p(t('© ™ ®'))]],
  ['&sect;', [p(t('§'))]],
  ['a->b<-c=>d', [p(t('a→b←c⇒d'))]],
  ['a<=b', [p(t('a⇐b'))]],
  ['a>=b !> !<', [p(t('a≥b ≯ ≮'))]],
  ['a!=b ~=', [p(t('a≠b ≈'))]],
  ['a!==b', [p(t('a≢b'))]],
  ['x==', [p(t('x≡'))]],
  ['+- %% %%%', [p(t('± ‰ ‱'))]],
  ['6//3', [p(t('6÷3'))]],
  ['1/2 3/4 1/10', [p(t('½ ¾ ⅒'))]],
  ['20^o', [p(t('20°'))]],
  ['x^2 H~2', [p(t('x² H₂'))]],
  ['say "hi"', [p(t('say “hi”'))]],
  ["it's 'x'", [p(t("it's ‘x’"))]],
  ['https://a.org/1/2--x', [p(t('https://a.org/1/2--x'))]],
  ['x //', [p(t('x ÷'))]],
  // list rules
  ['- a', [{ type: 'p', listStyleType: 'disc', indent: 1, children: [t('a')] }]],
  ['* a', [{ type: 'p', listStyleType: 'disc', indent: 1, children: [t('a')] }]],
  ['1. a', [{ type: 'p', listStyleType: 'decimal', indent: 1, children: [t('a')] }]],
  ['1) a', [{ type: 'p', listStyleType: 'decimal', indent: 1, children: [t('a')] }]],
  ['[] a', [{ type: 'p', listStyleType: 'todo', checked: false, indent: 1, children: [t('a')] }]],
  ['[x] a', [{ type: 'p', listStyleType: 'todo', checked: true, indent: 1, children: [t('a')] }]],
  // rules only at a block's start
  ['a # b', [p(t('a # b'))]],
  ['a - b', [p(t('a - b'))]],
];

describe('typed formatting rules', () => {
  it.each(CASES)('%j', (typed, expected) => {
    const editor = headlessEditor();
    typeText(editor, typed);
    expect(withoutIds(editor.children)).toEqual(expected);
  });

  it('starts a new code block below when three backquotes follow other text', () => {
    const editor = headlessEditor();
    typeText(editor, 'run ```ls');
    expect(withoutIds(editor.children)).toEqual([
      p(t('run ')),
      { type: 'code_block', children: [{ type: 'code_line', children: [t('ls')] }] },
      trailing,
    ]);
  });

  it('a typed toggle starts open', () => {
    const editor = headlessEditor();
    typeText(editor, '+ ');
    const id = editor.children[0].id as string;
    expect(id).toMatch(/^[0-9a-z]{1,5}$/);
    expect((editor.getOptions({ key: 'toggle' }) as { openIds: Set<string> }).openIds.has(id)).toBe(
      true,
    );
  });

  it('types plain text after a closed mark', () => {
    const editor = headlessEditor();
    typeText(editor, '**b** x');
    expect(withoutIds(editor.children)).toEqual([p(t('b', { bold: true }), t(' x'))]);
  });

  it('Backspace right after a substitution puts the typed characters back', () => {
    const editor = headlessEditor();
    typeText(editor, 'a->');
    editor.tf.deleteBackward('character');
    expect(withoutIds(editor.children)).toEqual([p(t('a->'))]);
    editor.tf.deleteBackward('character');
    expect(withoutIds(editor.children)).toEqual([p(t('a-'))]);
  });

  it('Backspace after further typing deletes normally', () => {
    const editor = headlessEditor();
    typeText(editor, '(c)x');
    editor.tf.deleteBackward('character');
    editor.tf.deleteBackward('character');
    expect(withoutIds(editor.children)).toEqual([p(t(''))]);
  });

  it('leaves code lines as typed', () => {
    const editor = headlessEditor([
      { type: 'code_block', children: [{ type: 'code_line', children: [{ text: '' }] }] },
    ]);
    editor.tf.select(editor.api.start([0]));
    typeText(editor, '# a -> **b**');
    expect(editor.api.string([0])).toBe('# a -> **b**');
  });
});
