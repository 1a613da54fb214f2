import toast from 'react-hot-toast';
import { PathApi, type Descendant, type Path, type SlateEditor } from 'platejs';
import { answerBlocks, answerInline } from './answerContent';
import { getMenu, setMenu, closedMenu, type AIMenuState } from './aiMenuPlugin';
import { hasAIText, removeAIMarks, removeAIText } from './aiMark';
import { clearBlockSelection, selectBlocks, selectedBlockPaths } from '../selection/blockChoice';
import { failureToast, streamChat, type ChatMessage } from './chatRequest';
import type { Command, Mode } from './commands';
import { cursorBlockIsBlank, templateContext } from './context';
import { buildPrompts, type Prompt, type SelectionState } from './prompts';

/**
 * One opening of the AI menu: what it works on, the conversation, the request under way, and
 * what the answer does to the document. The undo steps the assistant makes are tagged, so that a
 * proposal can be taken back exactly and nothing of it stays in the redo history.
 */

type Batch = { ai?: boolean };
const lastBatch = (editor: SlateEditor) => editor.history.undos.at(-1) as Batch | undefined;

/** Runs `fn` as an assistant undo step: a new one, or joined to the previous one. */
function assistantStep(editor: SlateEditor, fn: () => void, fresh: boolean) {
  if (fresh) editor.tf.withNewBatch(fn);
  else editor.tf.withMerging(fn);
  const batch = lastBatch(editor);
  if (batch) batch.ai = true;
}

/** Undoes the last assistant step when it still has a proposal in the document. */
function takeBackProposal(editor: SlateEditor) {
  if (lastBatch(editor)?.ai && hasAIText(editor)) {
    editor.undo();
    editor.history.redos.pop();
  }
}

/** The menu opens on what is chosen: whole blocks, the cursor's block, or the text selection. */
export function openAIMenu(editor: SlateEditor) {
  if (getMenu(editor).open) closeAIMenu(editor, { focus: false });
  let state: SelectionState = 'default';
  let blockPaths = selectedBlockPaths(editor);
  let anchorPath: Path | null = null;
  if (!editor.selection && blockPaths.length === 0) editor.tf.select(editor.api.end([]));
  const { selection } = editor;
  if (blockPaths.length > 0) {
    state = 'blockSelecting';
    anchorPath = blockPaths[blockPaths.length - 1];
  } else if (selection && editor.api.isCollapsed()) {
    const top = editor.api.block({ highest: true });
    if (top) {
      anchorPath = top[1];
      if (!editor.api.isEnd(selection.anchor, top[1]) && !editor.api.isEmpty(top[0])) {
        state = 'blockSelecting';
        blockPaths = [top[1]];
        selectBlocks(editor, blockPaths);
      }
    }
  } else if (selection) {
    state = 'selecting';
    const end = editor.api.end(selection)!;
    anchorPath = editor.api.block({ at: end, highest: true })?.[1] ?? null;
  }
  setMenu(editor, { ...closedMenu(), open: true, selectionState: state, blockPaths, anchorPath });
}

/**
 * Closes the menu: stops the request, takes every proposal out of the document, forgets the
 * conversation, and gives the document its cursor back unless blocks are selected.
 */
export function closeAIMenu(editor: SlateEditor, { focus = true } = {}) {
  const menu = getMenu(editor);
  menu.abort?.abort();
  takeBackProposal(editor);
  if (hasAIText(editor)) removeAIText(editor);
  setMenu(editor, closedMenu());
  if (focus && selectedBlockPaths(editor).length === 0) editor.tf.focus();
}

/** Stops the answer under way; what arrived stays as the proposal. */
export function stopAnswer(editor: SlateEditor) {
  getMenu(editor).abort?.abort();
}

const selectingState = (menu: AIMenuState) => menu.selectionState !== 'default';

/** Asks the model: a command's prompt, or the prompt field's text when no prompt is given. */
export function submit(editor: SlateEditor, prompt?: Prompt, givenMode?: Mode) {
  const menu = getMenu(editor);
  const text = prompt ?? menu.input;
  if (prompt === undefined && menu.input.trim() === '') return;
  const mode = givenMode ?? (selectingState(menu) ? 'chat' : 'insert');
  if (mode === 'insert') takeBackProposal(editor);
  setMenu(editor, { input: '' });
  const { user, system } = buildPrompts(text, templateContext(editor, menu));
  const messages: ChatMessage[] = [...menu.messages, { role: 'user', content: user }];
  return ask(editor, messages, system, mode);
}

/** Sends the conversation again without its last answer, with the context as it is now. */
function tryAgain(editor: SlateEditor) {
  const menu = getMenu(editor);
  if (menu.mode === 'insert') takeBackProposal(editor);
  const messages = [...menu.messages];
  if (messages.at(-1)?.role === 'assistant') messages.pop();
  if (messages.length === 0) return;
  const { system } = buildPrompts('', templateContext(editor, getMenu(editor)));
  return ask(editor, messages, system, menu.mode);
}

/** Where a streamed piece goes: the cursor, or the end of the anchor block without one. */
function insertionPoint(editor: SlateEditor) {
  if (editor.selection) return editor.api.end(editor.selection);
  const { anchorPath } = getMenu(editor);
  return anchorPath ? editor.api.end(anchorPath) : editor.api.end([]);
}

function insertPiece(editor: SlateEditor, piece: string, first: boolean) {
  assistantStep(
    editor,
    () => {
      editor.tf.select(insertionPoint(editor));
      editor.tf.insertNodes({ text: piece, ai: true }, { select: true });
    },
    first,
  );
}

/** The streamed answer is replaced by its first paragraph's inline content, one undo step. */
function finishInsert(editor: SlateEditor, answer: string) {
  if (!editor.selection || !editor.api.block()) return;
  takeBackProposal(editor);
  const nodes = answerInline(editor, answer);
  if (nodes.length === 0) return;
  assistantStep(editor, () => editor.tf.insertNodes(nodes, { select: true }), true);
}

async function ask(editor: SlateEditor, messages: ChatMessage[], system: string, mode: Mode) {
  const abort = new AbortController();
  setMenu(editor, { messages, mode, loading: true, abort });
  const current = () => getMenu(editor).abort === abort;
  let answer = '';
  try {
    await streamChat(
      messages,
      system,
      (piece) => {
        if (!current() || abort.signal.aborted) return;
        if (mode === 'insert') insertPiece(editor, piece, answer === '');
        answer += piece;
        setMenu(editor, { messages: [...messages, { role: 'assistant', content: answer }] });
      },
      abort.signal,
    );
    if (current() && mode === 'insert' && answer !== '') finishInsert(editor, answer);
  } catch (error) {
    if (!current() || abort.signal.aborted) return;
    toast.error(failureToast(error instanceof Error ? error.message : String(error)));
    // With nothing arrived there is nothing to decide on; a partial answer stays for the user.
    if (answer === '') {
      closeAIMenu(editor);
      return;
    }
  } finally {
    if (current()) setMenu(editor, { loading: false, abort: null });
  }
}

/** The proposal becomes the user's text; the cursor goes to the end of the selection. */
export function acceptProposal(editor: SlateEditor) {
  if (hasAIText(editor)) editor.tf.withNewBatch(() => removeAIMarks(editor));
  closeAIMenu(editor);
  if (editor.selection) editor.tf.select(editor.api.end(editor.selection));
}

/** The blocks of the last answer, read as Markdown. */
function previewBlocks(editor: SlateEditor): Descendant[] {
  const last = getMenu(editor).messages.at(-1);
  return last?.role === 'assistant' ? answerBlocks(editor, last.content) : [];
}

/** Inserts `blocks` at `at` and makes them the block selection. */
function insertAsSelectedBlocks(editor: SlateEditor, blocks: Descendant[], at: Path) {
  editor.tf.insertNodes(blocks, { at });
  const paths = blocks.map((_, i) => [at[0] + i]);
  selectBlocks(editor, paths);
}

/** The answer takes the place of the chosen blocks or the selected text. */
export function replaceSelection(editor: SlateEditor) {
  const blocks = previewBlocks(editor);
  const { selectionState: state, blockPaths } = getMenu(editor);
  closeAIMenu(editor, { focus: false });
  if (blocks.length === 0) return;
  if (state === 'blockSelecting' && blockPaths.length > 0) {
    editor.tf.withNewBatch(() => {
      for (const path of [...blockPaths].reverse()) editor.tf.removeNodes({ at: path });
      insertAsSelectedBlocks(editor, blocks, blockPaths[0]);
    });
    return;
  }
  clearBlockSelection(editor);
  editor.tf.insertFragment(blocks);
  editor.tf.focus();
}

/** The answer goes below the chosen blocks, or below the block holding the selection's end. */
export function insertBelow(editor: SlateEditor) {
  const blocks = previewBlocks(editor);
  const { selectionState: state, blockPaths } = getMenu(editor);
  closeAIMenu(editor, { focus: false });
  if (blocks.length === 0) return;
  const last =
    state === 'blockSelecting' && blockPaths.length > 0
      ? blockPaths[blockPaths.length - 1]
      : editor.selection
        ? [editor.api.end(editor.selection)!.path[0]]
        : null;
  if (!last) return;
  editor.tf.withNewBatch(() => insertAsSelectedBlocks(editor, blocks, PathApi.next(last)));
}

/** Runs a command of the menu. */
export function runCommand(editor: SlateEditor, command: Command) {
  const { action } = command;
  switch (action.kind) {
    case 'submit': {
      const prompt =
        typeof action.prompt === 'function'
          ? action.prompt(cursorBlockIsBlank(editor))
          : action.prompt;
      return submit(editor, prompt, action.mode);
    }
    case 'accept':
      return acceptProposal(editor);
    case 'discard':
      return closeAIMenu(editor);
    case 'tryAgain':
      return tryAgain(editor);
    case 'replace':
      return replaceSelection(editor);
    case 'insertBelow':
      return insertBelow(editor);
  }
}
