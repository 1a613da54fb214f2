import { describe, expect, it } from 'vitest';
import { headlessEditor, withoutIds } from '../testing/headlessEditor';
import { setColumnLayout } from './columnBar';

const col = (text: string) => ({
  type: 'column',
  width: '50%',
  children: [{ type: 'p', children: [{ text }] }],
});

describe('column layouts', () => {
  it('adds a column for a three-column layout and sets every width', () => {
    const editor = headlessEditor([
      { type: 'column_group', layout: [50, 50], children: [col('a'), col('b')] },
    ]);
    setColumnLayout(editor, [0], [25, 50, 25]);
    const group = withoutIds(editor.children)[0] as unknown as {
      layout: number[];
      children: { width: string }[];
    };
    expect(group.layout).toEqual([25, 50, 25]);
    expect(group.children.map((c) => c.width)).toEqual(['25%', '50%', '25%']);
  });

  it('keeps the text of a removed column in the one before it', () => {
    const editor = headlessEditor([
      { type: 'column_group', layout: [33, 33, 33], children: [col('a'), col('b'), col('c')] },
    ]);
    setColumnLayout(editor, [0], [70, 30]);
    expect(editor.api.string([0, 1])).toBe('bc');
    expect(editor.children[0].children).toHaveLength(2);
  });
});
