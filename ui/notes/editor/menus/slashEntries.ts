import { toggleList } from '@platejs/list';
import type { SlateEditor } from 'platejs';
import { insertToday } from '../blocks/date';
import { MENTIONABLE, insertMention } from '../blocks/mention';
import { AI_SLASH_ENTRY } from '../ai/entryPoints';
import type { MenuEntry } from './TriggerMenu';

/** A list command: sets the style (indent 1 when none) on the selected blocks, or removes it. */
const list = (listStyleType: string) => (editor: SlateEditor) =>
  toggleList(editor, { listStyleType });

/** The slash menu's entries in order (the AI entry belongs to the writing assistant). */
export const SLASH_ENTRIES: MenuEntry[] = [
  AI_SLASH_ENTRY,
  { key: 'h1', label: '标题 1', run: (e) => e.tf.toggleBlock('h1') },
  { key: 'h2', label: '标题 2', run: (e) => e.tf.toggleBlock('h2') },
  { key: 'h3', label: '标题 3', run: (e) => e.tf.toggleBlock('h3') },
  { key: 'ul', label: '符号列表', keywords: ['ul', 'unordered list'], run: list('disc') },
  { key: 'ol', label: '序号列表', keywords: ['ol', 'ordered list'], run: list('decimal') },
  { key: 'date', label: '日期', keywords: ['inline', 'date'], run: insertToday },
];

export const MENTION_ENTRIES: MenuEntry[] = MENTIONABLE.map((entry) => ({
  ...entry,
  run: (editor) => insertMention(editor, entry),
}));
