import { afterEach, beforeEach, describe, expect, it, vi } from 'vitest';
import toast from 'react-hot-toast';
import type { Value } from 'platejs';
import { headlessEditor, typeText, withoutIds } from '../testing/headlessEditor';
import { getMenu } from './aiMenuPlugin';
import { COMMANDS, type Command } from './commands';
import {
  acceptProposal,
  closeAIMenu,
  insertBelow,
  openAIMenu,
  replaceSelection,
  runCommand,
  stopAnswer,
} from './session';

/** A fetch whose answer body the test writes line by line. */
function scriptedFetch() {
  const encoder = new TextEncoder();
  let controller!: ReadableStreamDefaultController<Uint8Array>;
  const body = new ReadableStream<Uint8Array>({ start: (c) => void (controller = c) });
  const fetch = vi.fn(async (_url: string, init: RequestInit) => {
    init.signal?.addEventListener('abort', () =>
      controller.error(new DOMException('stopped', 'AbortError')),
    );
    return new Response(body, { status: 200 });
  });
  vi.stubGlobal('fetch', fetch);
  return {
    fetch,
    write: (line: string) => controller.enqueue(encoder.encode(line)),
    end: () => controller.close(),
    sentBody: () => JSON.parse(fetch.mock.calls[0][1].body as string),
  };
}

type Editor = ReturnType<typeof headlessEditor>;

const settle = () => new Promise((r) => setTimeout(r, 0));
const para = (text: string) => ({ type: 'p', children: [{ text }] });
const texts = (editor: Editor) =>
  withoutIds(editor.children).map((b) => (b as { children: unknown[] }).children);

/**
 * An editor holding `blocks`, placed by `place`, whose menu is open and running `command`;
 * `done` settles when the answer has been handled.
 */
function asking(
  command: Command,
  blocks: object[] = [para('Hi')],
  place: (e: Editor) => void = () => {},
) {
  const stream = scriptedFetch();
  const editor = headlessEditor(blocks as Value);
  place(editor);
  openAIMenu(editor);
  const done = runCommand(editor, command);
  return { stream, editor, done };
}

beforeEach(() => {
  vi.spyOn(toast, 'error').mockImplementation(() => '');
});
afterEach(() => {
  vi.unstubAllGlobals();
  vi.restoreAllMocks();
});

describe('opening the menu', () => {
  it.each<[string, (e: Editor) => void, string, number[][]]>([
    ['cursor at the end of a paragraph', () => {}, 'default', []],
    [
      'cursor inside a paragraph',
      (e) => e.tf.select({ path: [0, 0], offset: 2 }),
      'blockSelecting',
      [[0]],
    ],
    [
      'a text selection across two blocks',
      (e) =>
        e.tf.select({ anchor: { path: [0, 0], offset: 1 }, focus: { path: [1, 0], offset: 2 } }),
      'selecting',
      [],
    ],
  ])('%s', (_name, place, state, blockPaths) => {
    const editor = headlessEditor([para('Hello'), para('World')] as Value);
    place(editor);
    openAIMenu(editor);
    const menu = getMenu(editor);
    expect(menu.open).toBe(true);
    expect(menu.selectionState).toBe(state);
    expect(menu.blockPaths).toEqual(blockPaths);
    expect(menu.anchorPath).toEqual(state === 'selecting' ? [1] : [0]);
  });

  it('opens on a space typed in an empty top-level block, without typing it', () => {
    const editor = headlessEditor([para('')] as Value);
    typeText(editor, ' ');
    expect(getMenu(editor).open).toBe(true);
    expect(texts(editor)[0]).toEqual([{ text: '' }]);
    const typed = headlessEditor([para('a')] as Value);
    typeText(typed, ' ');
    expect(getMenu(typed).open).toBe(false);
    expect(texts(typed)[0]).toEqual([{ text: 'a ' }]);
  });
});

describe('an answer written into the document', () => {
  it('streams with the ai mark, then keeps only the first paragraph of the answer', async () => {
    const { stream, editor, done } = asking(COMMANDS.continueWrite, [para('Hello')]);
    stream.write('0:" First **bold**"\n');
    await settle();
    expect(texts(editor)[0]).toEqual([{ text: 'Hello' }, { text: ' First **bold**', ai: true }]);
    expect(getMenu(editor).loading).toBe(true);
    stream.write('0:" para.\\n\\nSecond para."\nd:{"finishReason":"stop"}\n');
    stream.end();
    await done;
    expect(texts(editor)[0]).toEqual([
      { text: 'Hello' },
      { text: ' First ', ai: true },
      { text: 'bold', ai: true, bold: true },
      { text: ' para.', ai: true },
    ]);
    expect(getMenu(editor).loading).toBe(false);
    expect(getMenu(editor).messages.map((m) => m.role)).toEqual(['user', 'assistant']);
    expect(stream.sentBody().messages[0].content.split('\n').at(-1)).toBe(
      'Continue writing AFTER <Block> ONLY ONE SENTENCE. DONT REPEAT THE TEXT.',
    );
    expect(stream.sentBody().system).toContain('<Block>\nHello\n</Block>\n');
  });

  it('accepting keeps the text without the mark; the cursor ends after it', async () => {
    const { stream, editor, done } = asking(COMMANDS.continueWrite);
    stream.write('0:" there."\n');
    stream.end();
    await done;
    acceptProposal(editor);
    expect(getMenu(editor).open).toBe(false);
    expect(texts(editor)[0]).toEqual([{ text: 'Hi there.' }]);
    expect(JSON.stringify(editor.children)).not.toContain('"ai"');
    expect(editor.selection?.anchor).toEqual({ path: [0, 0], offset: 9 });
  });

  it.each([
    ['discard', (e: Editor) => runCommand(e, COMMANDS.discard)],
    ['closing', (e: Editor) => closeAIMenu(e)],
  ])('%s leaves the document as it was, with nothing to redo', async (_name, leave) => {
    const { stream, editor, done } = asking(COMMANDS.continueWrite);
    stream.write('0:" there."\n');
    stream.end();
    await done;
    void leave(editor);
    expect(texts(editor)[0]).toEqual([{ text: 'Hi' }]);
    expect(editor.history.redos).toHaveLength(0);
    expect(getMenu(editor).open).toBe(false);
  });

  it('stopping keeps what arrived as the proposal', async () => {
    const { stream, editor, done } = asking(COMMANDS.continueWrite);
    stream.write('0:" so far"\n');
    await settle();
    stopAnswer(editor);
    await done;
    expect(texts(editor)[0]).toEqual([{ text: 'Hi' }, { text: ' so far', ai: true }]);
    expect(getMenu(editor)).toMatchObject({ open: true, loading: false });
    expect(getMenu(editor).messages.at(-1)).toEqual({ role: 'assistant', content: ' so far' });
  });

  it('a failure after some text keeps it and shows the service message', async () => {
    const { stream, editor, done } = asking(COMMANDS.continueWrite);
    stream.write('0:" half"\n3:"模型服务超时"\n');
    await done;
    expect(toast.error).toHaveBeenCalledWith('模型服务超时');
    expect(texts(editor)[0]).toEqual([{ text: 'Hi' }, { text: ' half', ai: true }]);
    expect(getMenu(editor).open).toBe(true);
  });

  it('a failure before any text closes the menu; key trouble asks for a key', async () => {
    const { stream, editor, done } = asking(COMMANDS.continueWrite);
    stream.write('3:"Incorrect API key provided"\n');
    await done;
    expect(toast.error).toHaveBeenCalledWith('OpenAI API key required');
    expect(getMenu(editor).open).toBe(false);
    expect(texts(editor)[0]).toEqual([{ text: 'Hi' }]);
  });

  it('continues an empty paragraph with the new-paragraph prompt', async () => {
    const { stream, done } = asking(COMMANDS.continueWrite, [para('Intro'), para('')], (e) =>
      e.tf.select(e.api.end([1])),
    );
    stream.end();
    await done;
    expect(stream.sentBody().messages[0].content.split('\n').slice(-6)).toEqual([
      '<Document>',
      'Intro',
      '',
      '<br>',
      '</Document>',
      'Start writing a new paragraph AFTER <Document> ONLY ONE SENTENCE',
    ]);
  });
});

describe('an answer shown in the preview', () => {
  async function answered(answer: string, place: (e: Editor) => void) {
    const blocks = [para('one two three'), para('next')];
    const { stream, editor, done } = asking(COMMANDS.improveWriting, blocks, place);
    stream.write(`0:${JSON.stringify(answer)}\n`);
    stream.end();
    await done;
    return { editor, stream };
  }
  const selectTwo = (e: Editor) =>
    e.tf.select({ anchor: { path: [0, 0], offset: 4 }, focus: { path: [0, 0], offset: 7 } });

  it('leaves the document alone and sends the selection', async () => {
    const { editor, stream } = await answered('TWO', selectTwo);
    expect(texts(editor)[0]).toEqual([{ text: 'one two three' }]);
    expect(getMenu(editor).mode).toBe('chat');
    expect(stream.sentBody().messages[0].content.split('\n').at(-1)).toBe(
      'Improve the writing about <Selection>',
    );
    expect(stream.sentBody().system).toContain('<Selection>\ntwo\n</Selection>\n');
  });

  it('replaces the selected text', async () => {
    const { editor } = await answered('**TWO**', selectTwo);
    replaceSelection(editor);
    expect(texts(editor)[0]).toEqual([
      { text: 'one ' },
      { text: 'TWO', bold: true },
      { text: ' three' },
    ]);
    expect(getMenu(editor).open).toBe(false);
  });

  it('inserts below the block holding the selection', async () => {
    const { editor } = await answered('New line.', selectTwo);
    insertBelow(editor);
    expect(texts(editor).map((children) => children[0])).toEqual([
      { text: 'one two three' },
      { text: 'New line.' },
      { text: 'next' },
    ]);
  });

  it('replaces a block chosen by a cursor inside it', async () => {
    const { editor } = await answered('- a\n- b', (e) => e.tf.select({ path: [0, 0], offset: 3 }));
    expect(getMenu(editor).selectionState).toBe('blockSelecting');
    replaceSelection(editor);
    expect(withoutIds(editor.children).slice(0, 3)).toEqual([
      { type: 'p', listStyleType: 'disc', indent: 1, children: [{ text: 'a' }] },
      { type: 'p', listStyleType: 'disc', indent: 1, listStart: 2, children: [{ text: 'b' }] },
      para('next'),
    ]);
  });
});

describe('leftover proposals', () => {
  it('lose the ai mark when a document opens with them', () => {
    const editor = headlessEditor([
      { type: 'p', children: [{ text: 'kept ' }, { text: 'saved proposal', ai: true }] },
    ] as Value);
    expect(JSON.stringify(editor.children)).not.toContain('"ai"');
    editor.tf.setValue([{ type: 'p', children: [{ text: 'x', ai: true }] }] as Value);
    expect(JSON.stringify(editor.children)).not.toContain('"ai"');
  });
});
