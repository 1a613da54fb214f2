import type { Path, SlateEditor } from 'platejs';
import { createPlatePlugin } from 'platejs/react';
import type { ChatMessage } from './chatRequest';
import type { Mode } from './commands';
import type { SelectionState } from './prompts';

/** The AI menu of one editor: what is open, the conversation so far, and what it works on. */
export interface AIMenuState {
  open: boolean;
  /** Where the current answer goes: into the document, or into the menu's preview. */
  mode: Mode;
  messages: ChatMessage[];
  input: string;
  loading: boolean;
  /** Fixed when the menu opens: cursor, text selection or whole blocks. */
  selectionState: SelectionState;
  /** The top-level blocks the menu works on in the block-selecting state. */
  blockPaths: Path[];
  /** The block the menu sits below. */
  anchorPath: Path | null;
  /** Stops the request under way. */
  abort: AbortController | null;
}

export const closedMenu = (): AIMenuState => ({
  open: false,
  mode: 'chat',
  messages: [],
  input: '',
  loading: false,
  selectionState: 'default',
  blockPaths: [],
  anchorPath: null,
  abort: null,
});

/** The menu's state, kept with the editor instance. */
export const AIMenuPlugin = createPlatePlugin({ key: 'aiMenu', options: closedMenu() });

export const getMenu = (editor: SlateEditor): AIMenuState =>
  editor.getOptions(AIMenuPlugin) as AIMenuState;

export const setMenu = (editor: SlateEditor, patch: Partial<AIMenuState>) =>
  editor.setOptions(AIMenuPlugin, patch);
