import { TrailingBlockPlugin } from 'platejs';
import type { AnyPluginConfig } from 'platejs';
import type { PlatePlugin } from 'platejs/react';
import { basicBlockPlugins } from './blocks/basic';
import { listPlugins } from './blocks/list';
import { codeBlockPlugins } from './blocks/codeBlock';
import { ActionItemPlugin } from './blocks/actionItem';
import { linkPlugins } from './blocks/link';
import { BlockKeysPlugin } from './keys';
import { MarkdownPastePlugin } from './paste/markdown';
import { htmlPastePlugins } from './paste/html';
import { LinkFormPlugin } from './menus/linkForm';
import { MentionMenuPlugin, SlashMenuPlugin } from './menus/triggerMenu';
import { DateChipPlugin } from './blocks/date';
import { MentionPlugin } from './blocks/mention';
import { tablePlugins } from './blocks/table';
import { columnPlugins } from './blocks/columns';
import { tocPlugins } from './blocks/toc';
import { togglePlugins } from './blocks/toggle';
import { mediaPlugins } from './blocks/media';
import { WhiteboardPlugin } from './whiteboard/WhiteboardElement';
import { commentPlugins } from './comments';
import { CursorOverlayPlugin } from './cursorOverlay';
import { markPlugins } from './marks';
import { DocumentFormatPlugin, DocumentNodeIdPlugin } from './documentFormat';
import { TypedRulesPlugin } from './rules/typedRules';
import { aiPlugins } from './ai/aiPlugins';
import { SuggestionPlugin } from './suggestion/SuggestionPlugin';
import { selectionPlugins } from './selection';
import { EditorJsonPlugin } from './editorJson';

/** Every capability of the editor, one entry (or group) per file. */
const editorPlugins: PlatePlugin<AnyPluginConfig>[] = [
  EditorJsonPlugin,
  // Later entries act on a key first: Tab in code blocks and tables must win over indenting.
  ...selectionPlugins,
  ...listPlugins,
  ...basicBlockPlugins,
  ...codeBlockPlugins,
  ActionItemPlugin,
  ...togglePlugins,
  ...tablePlugins,
  ...columnPlugins,
  ...tocPlugins,
  ...mediaPlugins,
  WhiteboardPlugin,
  ...linkPlugins,
  LinkFormPlugin,
  CursorOverlayPlugin,
  DateChipPlugin,
  MentionPlugin,
  ...markPlugins,
  ...commentPlugins,
  ...htmlPastePlugins,
  MarkdownPastePlugin,
  TrailingBlockPlugin,
  DocumentFormatPlugin,
  DocumentNodeIdPlugin,
  BlockKeysPlugin,
  TypedRulesPlugin,
  SlashMenuPlugin,
  MentionMenuPlugin,
  ...aiPlugins,
  // Last: while a suggestion is shown, Tab and Escape are its own.
  SuggestionPlugin,
] as PlatePlugin<AnyPluginConfig>[];

/**
 * Options shared by the editor and by tests that build one without a screen. The core's
 * navigation highlight is left out: nothing here navigates with it, and it watched every block
 * and text of the document on each change.
 */
export const editorOptions = { plugins: editorPlugins, navigationFeedback: false } as const;
