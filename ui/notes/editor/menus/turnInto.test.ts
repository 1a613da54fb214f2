import { describe, expect, it } from 'vitest';
import { headlessEditor } from '../testing/headlessEditor';
import { selectedTopTypes, turnInto, turnIntoLabel } from './turnInto';

describe('"Turn into" label', () => {
  it.each([
    [['p'], '文本'],
    [['h1'], '标题 1'],
    [['h2', 'h2'], '标题 2'],
    [['h3'], '标题 3'],
    [['blockquote'], '引用'],
    [['h4'], '文本'],
    [['code_block'], '文本'],
    [['h1', 'h2'], '文本'],
    [[], '文本'],
  ])('%j shows %s', (types, label) => {
    expect(turnIntoLabel(types)).toBe(label);
  });

  it('reads the top-level blocks the selection touches', () => {
    const editor = headlessEditor([
      { type: 'h2', children: [{ text: 'a' }] },
      { type: 'h2', children: [{ text: 'b' }] },
      { type: 'p', children: [{ text: 'c' }] },
    ]);
    editor.tf.select({ anchor: { path: [0, 0], offset: 0 }, focus: { path: [1, 0], offset: 1 } });
    expect(selectedTopTypes(editor)).toEqual(['h2', 'h2']);
  });

  it('turns blocks into a type, and back into paragraphs when one already is', () => {
    const editor = headlessEditor([
      { type: 'p', children: [{ text: 'a' }] },
      { type: 'h1', children: [{ text: 'b' }] },
    ]);
    editor.tf.select({ anchor: { path: [0, 0], offset: 0 }, focus: { path: [1, 0], offset: 1 } });
    turnInto(editor, 'h1');
    expect(selectedTopTypes(editor)).toEqual(['p', 'p']);
    turnInto(editor, 'blockquote');
    expect(selectedTopTypes(editor)).toEqual(['blockquote', 'blockquote']);
  });
});
