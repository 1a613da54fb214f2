import { CONTINUE_PROMPT, NEW_PARAGRAPH_PROMPT, type Prompt } from './prompts';

export type CommandId =
  | 'continueWrite'
  | 'summarize'
  | 'explain'
  | 'improveWriting'
  | 'makeLonger'
  | 'makeShorter'
  | 'fixSpelling'
  | 'simplifyLanguage'
  | 'accept'
  | 'discard'
  | 'tryAgain'
  | 'replace'
  | 'insertBelow';

export type Mode = 'insert' | 'chat';

/** What a command does: ask the model (with a prompt and maybe a mode) or act on the answer. */
type CommandAction =
  | { kind: 'submit'; prompt: Prompt | ((blockIsBlank: boolean) => Prompt); mode?: Mode }
  | { kind: 'accept' | 'discard' | 'tryAgain' | 'replace' | 'insertBelow' };

export interface Command {
  id: CommandId;
  label: string;
  icon: string;
  action: CommandAction;
}

const submit = (prompt: Prompt, mode?: Mode): CommandAction => ({ kind: 'submit', prompt, mode });

export const COMMANDS: Record<CommandId, Command> = {
  continueWrite: {
    id: 'continueWrite',
    label: '续写',
    icon: '✎',
    action: {
      kind: 'submit',
      mode: 'insert',
      prompt: (blank) => (blank ? NEW_PARAGRAPH_PROMPT : CONTINUE_PROMPT),
    },
  },
  summarize: {
    id: 'summarize',
    label: '总结一下',
    icon: '≡',
    action: submit(
      { default: 'Summarize {editor}', selecting: 'Summarize', blockSelecting: 'Summarize' },
      'insert',
    ),
  },
  explain: {
    id: 'explain',
    label: '解释一下',
    icon: '?',
    action: submit({
      default: 'Explain {editor}',
      selecting: 'Explain',
      blockSelecting: 'Explain',
    }),
  },
  improveWriting: {
    id: 'improveWriting',
    label: '提升写作',
    icon: '✦',
    action: submit('Improve the writing'),
  },
  makeLonger: { id: 'makeLonger', label: '加长句子', icon: '↔', action: submit('Make longer') },
  makeShorter: { id: 'makeShorter', label: '缩短句子', icon: '↤', action: submit('Make shorter') },
  fixSpelling: {
    id: 'fixSpelling',
    label: '修改错误',
    icon: '✓',
    action: submit('Fix spelling and grammar'),
  },
  simplifyLanguage: {
    id: 'simplifyLanguage',
    label: '精简句子',
    icon: '⌁',
    action: submit('Simplify the language'),
  },
  accept: { id: 'accept', label: '接受', icon: '✔', action: { kind: 'accept' } },
  discard: { id: 'discard', label: '放弃', icon: '✕', action: { kind: 'discard' } },
  tryAgain: { id: 'tryAgain', label: '再试一次', icon: '↻', action: { kind: 'tryAgain' } },
  replace: { id: 'replace', label: '替换选中的部分', icon: '⇄', action: { kind: 'replace' } },
  insertBelow: { id: 'insertBelow', label: '插入', icon: '↓', action: { kind: 'insertBelow' } },
};

export type GroupName =
  'cursorCommands' | 'cursorProposal' | 'selectionCommands' | 'selectionProposal';

const GROUPS: Record<GroupName, CommandId[]> = {
  cursorCommands: ['continueWrite', 'summarize', 'explain'],
  cursorProposal: ['accept', 'discard', 'tryAgain'],
  selectionCommands: [
    'improveWriting',
    'makeLonger',
    'makeShorter',
    'fixSpelling',
    'simplifyLanguage',
    'explain',
  ],
  selectionProposal: ['replace', 'insertBelow', 'discard', 'tryAgain'],
};

/** The group the menu shows: by whether there is an answer and whether text or blocks are chosen. */
export function groupFor(hasMessages: boolean, selecting: boolean): GroupName {
  if (selecting) return hasMessages ? 'selectionProposal' : 'selectionCommands';
  return hasMessages ? 'cursorProposal' : 'cursorCommands';
}

/** The commands of a group whose id contains what is typed in the prompt field. */
export function visibleCommands(group: GroupName, input: string): Command[] {
  const query = input.trim().toLowerCase();
  return GROUPS[group].filter((id) => id.toLowerCase().includes(query)).map((id) => COMMANDS[id]);
}
