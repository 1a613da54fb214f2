import { IndentPlugin } from '@platejs/indent/react';
import { ListPlugin } from '@platejs/list/react';
import { KEYS } from 'platejs';

/** Blocks that can be indented and be list items (`indent`, `listStyleType`). */
const LIST_TARGETS = [...KEYS.heading, KEYS.p, KEYS.blockquote, KEYS.codeBlock, KEYS.toggle];

/**
 * One list system: any block becomes a list item through `listStyleType` at its `indent` level.
 * Tab and Shift+Tab raise and lower the level of the selected blocks.
 */
export const listPlugins = [
  IndentPlugin.configure({
    inject: { targetPlugins: LIST_TARGETS },
    options: { offset: 24, unit: 'px' },
    shortcuts: {},
  }),
  ListPlugin.configure({ inject: { targetPlugins: LIST_TARGETS } }),
];
