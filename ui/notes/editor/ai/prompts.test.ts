import { describe, expect, it } from 'vitest';
import { COMMANDS, groupFor, visibleCommands } from './commands';
import {
  buildPrompts,
  fillTemplate,
  SYSTEM_TEMPLATES,
  USER_TEMPLATES,
  type TemplateContext,
} from './prompts';

const context = (state: TemplateContext['state']): TemplateContext => ({
  state,
  editor: () => '# Doc\n\nBody $& text',
  block: () => 'Body $& text',
  selection: () => 'Body',
});

const lastLine = (text: string) => text.split('\n').at(-1);

describe('templates', () => {
  it('fills "Explain {editor}" with a cursor: the prompt first, then the document', () => {
    const { user, system } = buildPrompts(
      COMMANDS.explain.action.kind === 'submit' ? (COMMANDS.explain.action.prompt as never) : '',
      context('default'),
    );
    expect(lastLine(user)).toBe('Body $& text');
    expect(user.split('\n').slice(-3)).toEqual(['Explain # Doc', '', 'Body $& text']);
    expect(user.startsWith('<Reminder>\n重要：不要使用块级格式化。你只能使用内联格式。\n')).toBe(
      true,
    );
    expect(system.endsWith('<Block>\nBody $& text\n</Block>\n')).toBe(true);
  });

  it('uses the selecting variant and the selection in the selecting state', () => {
    const explain = { default: 'Explain {editor}', selecting: 'Explain' };
    const { user, system } = buildPrompts(explain, context('selecting'));
    expect(lastLine(user)).toBe('Explain about <Selection>');
    expect(
      system.endsWith('<Block>\nBody $& text\n</Block>\n<Selection>\nBody\n</Selection>\n'),
    ).toBe(true);
  });

  it('puts the selected blocks between the Selection tags when blocks are selected', () => {
    const { user, system } = buildPrompts(
      { default: 'd', selecting: 's', blockSelecting: 'b' },
      context('blockSelecting'),
    );
    expect(lastLine(user)).toBe('b about <Selection>');
    expect(system.endsWith('<Selection>\nBody $& text\n</Selection>\n')).toBe(true);
  });

  it('fills only the first of each placeholder, in the order prompt, block, editor, selection', () => {
    const filled = fillTemplate('{prompt}|{block}|{editor}|{selection}|{block}', '<{selection}>', {
      ...context('default'),
      selection: () => 'S',
    });
    expect(filled).toBe('<S>|Body $& text|# Doc\n\nBody $& text|{selection}|{block}');
  });

  it('has the exact first and last lines of each template', () => {
    for (const template of Object.values(SYSTEM_TEMPLATES)) {
      const all = template.split('\n');
      expect(all[0]).toBe('你是一个先进的 AI 驱动的笔记助手，旨在提升笔记管理的生产力和创造力。');
      expect(all[2]).toBe('');
      expect(all[10]).toBe(
        '- 关键：区分指令和问题。指令通常要求修改或添加内容，问题则是寻求信息或澄清。',
      );
      expect(all[11]).toBe('');
      expect(all.at(-1)).toBe('');
    }
    expect(SYSTEM_TEMPLATES.default.split('\n')).toHaveLength(19);
    expect(SYSTEM_TEMPLATES.selecting.split('\n')).toHaveLength(23);
    expect(SYSTEM_TEMPLATES.blockSelecting.split('\n')).toHaveLength(20);
    expect(USER_TEMPLATES.default.split('\n')).toHaveLength(6);
    expect(USER_TEMPLATES.selecting.endsWith('</Reminder>\n{prompt} about <Selection>')).toBe(true);
  });
});

describe('command groups', () => {
  const ids = (group: Parameters<typeof visibleCommands>[0], input = '') =>
    visibleCommands(group, input).map((c) => c.id);

  it.each([
    [false, false, ['continueWrite', 'summarize', 'explain']],
    [true, false, ['accept', 'discard', 'tryAgain']],
    [
      false,
      true,
      ['improveWriting', 'makeLonger', 'makeShorter', 'fixSpelling', 'simplifyLanguage', 'explain'],
    ],
    [true, true, ['replace', 'insertBelow', 'discard', 'tryAgain']],
  ])('messages %s, selecting %s', (messages, selecting, expected) => {
    expect(ids(groupFor(messages, selecting))).toEqual(expected);
  });

  it.each([
    ['sum', 'cursorCommands', ['summarize']],
    ['MAKE', 'selectionCommands', ['makeLonger', 'makeShorter']],
    ['续写', 'cursorCommands', []],
    ['写一首诗', 'selectionCommands', []],
    ['try', 'selectionProposal', ['tryAgain']],
  ] as const)('typing %s filters by command id', (input, group, expected) => {
    expect(ids(group, input)).toEqual(expected);
  });
});
