import { describe, expect, it } from 'vitest';
import { headlessEditor, typeText, withoutIds } from '../testing/headlessEditor';
import { filterItems } from './FilterList';
import { MENTION_ENTRIES, SLASH_ENTRIES } from './slashEntries';
import { MentionMenuPlugin, SlashMenuPlugin, removeTriggerText, triggerQuery } from './triggerMenu';
import { MENTIONABLE } from '../blocks/mention';

const openAfter = (typed: string) => {
  const editor = headlessEditor();
  typeText(editor, typed);
  return { editor, start: editor.getOption(SlashMenuPlugin, 'start') };
};

describe('slash menu', () => {
  it.each([
    ['/', true],
    ['a /', true],
    ['a/', false],
    ['http://x/', false],
  ])('typing %j opens it: %s', (typed, opens) => {
    expect(!!openAfter(typed).start).toBe(opens);
  });

  it('filters by what is typed after "/" and closes when the cursor leaves', () => {
    const { editor, start } = openAfter('x /ord');
    const query = triggerQuery(editor, start);
    expect(query).toBe('ord');
    expect(filterItems(SLASH_ENTRIES, query!).map((e) => e.label)).toEqual([
      '符号列表',
      '序号列表',
    ]);
    editor.tf.select(editor.api.start([0]));
    expect(triggerQuery(editor, start)).toBeNull();
  });

  it('entries in order, the assistant first; "No matching" comes from an empty filter', () => {
    expect(SLASH_ENTRIES.map((e) => e.label)).toEqual([
      'AI',
      '标题 1',
      '标题 2',
      '标题 3',
      '符号列表',
      '序号列表',
      '日期',
    ]);
    expect(filterItems(SLASH_ENTRIES, 'zzz')).toEqual([]);
  });

  it.each([
    ['标题 2', { type: 'h2', children: [{ text: '' }] }],
    ['符号列表', { type: 'p', listStyleType: 'disc', indent: 1, children: [{ text: '' }] }],
    ['序号列表', { type: 'p', listStyleType: 'decimal', indent: 1, children: [{ text: '' }] }],
  ])('%s changes the block', (label, expected) => {
    const { editor, start } = openAfter('/');
    removeTriggerText(editor, start!);
    SLASH_ENTRIES.find((e) => e.label === label)!.run(editor);
    expect(withoutIds(editor.children)[0]).toEqual(expected);
  });

  it('日期 inserts a chip for today followed by a space', () => {
    const { editor, start } = openAfter('/');
    removeTriggerText(editor, start!);
    SLASH_ENTRIES.find((e) => e.label === '日期')!.run(editor);
    const kids = withoutIds(editor.children[0].children) as Record<string, unknown>[];
    expect(kids[1]).toEqual({
      type: 'date',
      date: new Date().toDateString(),
      children: [{ text: '' }],
    });
    expect(kids[2].text).toMatch(/^ /);
  });
});

describe('mention menu', () => {
  it('has 50 names keyed "0" to "49" in alphabetical order', () => {
    expect(MENTIONABLE).toHaveLength(50);
    expect(MENTIONABLE.map((m) => m.key)).toEqual(Array.from({ length: 50 }, (_, i) => String(i)));
    const names = MENTIONABLE.map((m) => m.label);
    expect([...names].sort((a, b) => a.localeCompare(b, 'en'))).toEqual(names);
  });

  it('inserts the mention and a space at the end of the block', () => {
    const editor = headlessEditor();
    typeText(editor, 'hi @ad');
    const start = editor.getOption(MentionMenuPlugin, 'start')!;
    expect(triggerQuery(editor, start)).toBe('ad');
    removeTriggerText(editor, start);
    filterItems(MENTION_ENTRIES, 'adrian')[0].run(editor);
    expect(withoutIds(editor.children[0].children)).toEqual([
      { text: 'hi ' },
      {
        type: 'mention',
        key: MENTIONABLE.find((m) => m.label === 'Adrian Cole')!.key,
        value: 'Adrian Cole',
        children: [{ text: '' }],
      },
      { text: ' ' },
    ]);
  });
});
