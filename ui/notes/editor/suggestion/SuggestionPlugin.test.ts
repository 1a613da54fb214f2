import { afterEach, beforeEach, describe, expect, it, vi } from 'vitest';
import type { Value } from 'platejs';
import { headlessEditor, typeText } from '../testing/headlessEditor';
import { setMenu } from '../ai/aiMenuPlugin';
import { SuggestionPlugin } from './SuggestionPlugin';
import { continuationPrompt, SUGGESTION_SYSTEM } from './prompt';

// The suggestion's life in an editor without a screen: what asks for one, what is sent, what a
// reply shows, and how typing and undo take and give back its characters.

type Reply = { status?: number; body: string };
let replies: Reply[];
let fetchMock: ReturnType<typeof vi.fn>;

beforeEach(() => {
  vi.useFakeTimers();
  replies = [];
  fetchMock = vi.fn(async () => {
    const { status = 200, body } = replies.shift() ?? { body: JSON.stringify({ text: 'more.' }) };
    return new Response(body, { status });
  });
  vi.stubGlobal('fetch', fetchMock);
  localStorage.setItem('token', 'tok-1');
  localStorage.setItem('deviceid', 'dev-1');
});
afterEach(() => {
  vi.useRealTimers();
  vi.unstubAllGlobals();
  localStorage.clear();
});

function focusedEditor(value?: Value) {
  const editor = headlessEditor(value);
  editor.api.isFocused = () => true;
  return editor;
}

type Editor = ReturnType<typeof headlessEditor>;

const shown = (editor: Editor) => editor.getOption(SuggestionPlugin, 'shown');
const text = (editor: Editor) => editor.api.string([0]);
const settle = () => vi.advanceTimersByTimeAsync(500);

/** Types `typed` and lets the delay pass, so that the reply (`body`) is shown. */
async function withSuggestion(typed: string, suggestion: string) {
  replies.push({ body: JSON.stringify({ text: suggestion }) });
  const editor = focusedEditor();
  typeText(editor, typed);
  await settle();
  expect(shown(editor)?.text).toBe(suggestion);
  return editor;
}

describe('asking for a suggestion', () => {
  it('asks 500 ms after a typed space, with the block as the prompt and the sign-in', async () => {
    const editor = focusedEditor();
    typeText(editor, 'Hello ');
    await vi.advanceTimersByTimeAsync(499);
    expect(fetchMock).not.toHaveBeenCalled();
    await vi.advanceTimersByTimeAsync(1);
    expect(fetchMock).toHaveBeenCalledTimes(1);
    const [address, init] = fetchMock.mock.calls[0] as [string, RequestInit];
    expect(address).toBe('/api/ai/copilot');
    expect(init.method).toBe('POST');
    expect(init.headers).toMatchObject({
      'Content-Type': 'application/json',
      Authorization: 'Bearer tok-1',
      deviceid: 'dev-1',
    });
    expect(JSON.parse(init.body as string)).toEqual({
      prompt: continuationPrompt('Hello'),
      system: SUGGESTION_SYSTEM,
    });
  });

  it('restarts the delay with each new ask', async () => {
    const editor = focusedEditor();
    typeText(editor, 'one ');
    await vi.advanceTimersByTimeAsync(400);
    typeText(editor, 'two ');
    await vi.advanceTimersByTimeAsync(400);
    expect(fetchMock).not.toHaveBeenCalled();
    await vi.advanceTimersByTimeAsync(100);
    expect(fetchMock).toHaveBeenCalledTimes(1);
    expect(JSON.parse(fetchMock.mock.calls[0][1].body).prompt).toBe(continuationPrompt('one two'));
  });

  it.each([
    { when: 'the editor has no focus', focused: false, busy: false, typed: 'Hi ', asks: false },
    {
      when: 'the text does not end with a space',
      focused: true,
      busy: false,
      typed: 'Hi',
      asks: false,
    },
    {
      when: 'the AI menu has a request under way',
      focused: true,
      busy: true,
      typed: 'Hi ',
      asks: false,
    },
    {
      when: 'it has the focus and a word ends with a space',
      focused: true,
      busy: false,
      typed: 'Hi ',
      asks: true,
    },
  ])('when $when: asks $asks', async ({ focused, busy, typed, asks }) => {
    const editor = headlessEditor();
    editor.api.isFocused = () => focused;
    setMenu(editor, { loading: busy });
    typeText(editor, typed);
    await settle();
    expect(fetchMock).toHaveBeenCalledTimes(asks ? 1 : 0);
  });

  it('asks nothing while a suggestion is shown or another request runs', async () => {
    const editor = await withSuggestion('Hi ', 'there.');
    // A click elsewhere removes it; moving back to the end asks again.
    replies.push({ body: JSON.stringify({ text: 'late.' }) });
    editor.tf.select({ path: [0, 0], offset: 1 });
    expect(shown(editor)).toBeNull();
    editor.tf.select(editor.api.end([0]));
    // A second ask while that request has not answered is dropped.
    let answer!: (r: Response) => void;
    fetchMock.mockImplementationOnce(() => new Promise<Response>((r) => (answer = r)));
    await settle();
    expect(fetchMock).toHaveBeenCalledTimes(2);
    editor.tf.select({ path: [0, 0], offset: 0 });
    editor.tf.select(editor.api.end([0]));
    await settle();
    expect(fetchMock).toHaveBeenCalledTimes(2);
    answer(new Response(JSON.stringify({ text: 'again.' })));
    await vi.advanceTimersByTimeAsync(0);
    expect(shown(editor)?.text).toBe('again.');
  });

  it('asks nothing when the cursor has left the end of its block by the time the delay ends', async () => {
    const editor = focusedEditor([{ type: 'p', children: [{ text: 'word ' }] }]);
    editor.tf.select({ path: [0, 0], offset: 3 });
    editor.tf.select(editor.api.end([0]));
    editor.tf.select({ path: [0, 0], offset: 2 });
    await settle();
    expect(fetchMock).not.toHaveBeenCalled();
  });
});

describe('the reply', () => {
  it.each([
    [
      'a continuation, Markdown taken off',
      200,
      { text: '**quick** [fox](u).' },
      'quick fox.',
      false,
    ],
    ['"0": nothing to suggest', 200, { text: '0' }, null, false],
    [
      'a failure about the key',
      401,
      'No API key configured',
      'Set your OpenAI API key for real AI suggestions',
      true,
    ],
    [
      'any other failure',
      502,
      'vendor down',
      'Try with a valid OpenAI API key for real AI suggestions',
      true,
    ],
    [
      "the service's refusal about the key",
      200,
      { Status: 403, Message: 'API key refused by the vendor' },
      'Set your OpenAI API key for real AI suggestions',
      true,
    ],
    [
      'a reply without a text',
      200,
      { answer: 'x' },
      'Try with a valid OpenAI API key for real AI suggestions',
      true,
    ],
    [
      'a reply that is not JSON',
      200,
      '<!doctype html>',
      'Try with a valid OpenAI API key for real AI suggestions',
      true,
    ],
  ] as const)('%s', async (_, status, body, expected, notice) => {
    replies.push({ status, body: typeof body === 'string' ? body : JSON.stringify(body) });
    const editor = focusedEditor();
    typeText(editor, 'The ');
    await settle();
    const now = shown(editor);
    expect(now?.text ?? null).toBe(expected);
    if (now) expect(now.notice).toBe(notice);
    // Never part of the document.
    if (expected) expect(JSON.stringify(editor.children)).not.toContain(expected);
  });

  it('is dropped when the text changed while it was on its way', async () => {
    let answer!: (r: Response) => void;
    fetchMock.mockImplementationOnce(() => new Promise<Response>((r) => (answer = r)));
    const editor = focusedEditor();
    typeText(editor, 'The ');
    await settle();
    typeText(editor, 'x');
    answer(new Response(JSON.stringify({ text: 'cat.' })));
    await vi.advanceTimersByTimeAsync(0);
    expect(shown(editor)).toBeNull();
  });
});

describe('typing into a suggestion', () => {
  it('takes typed characters from it; undo gives them back', async () => {
    const editor = await withSuggestion('A ', 'big dog.');
    typeText(editor, 'bi');
    expect(text(editor)).toBe('A bi');
    expect(shown(editor)?.text).toBe('g dog.');
    editor.tf.undo();
    expect(text(editor)).toBe('A b');
    expect(shown(editor)?.text).toBe('ig dog.');
    editor.tf.undo();
    expect(text(editor)).toBe('A ');
    expect(shown(editor)?.text).toBe('big dog.');
  });

  it('is gone once typed to its end', async () => {
    const editor = await withSuggestion('A ', 'ok.');
    typeText(editor, 'ok.');
    expect(shown(editor)).toBeNull();
    expect(text(editor)).toBe('A ok.');
  });

  it.each([
    ['a character that is not its next one', (e: Editor) => typeText(e, 'x')],
    ['a deletion', (e: Editor) => e.tf.deleteBackward('character')],
    ['a move of the cursor', (e: Editor) => e.tf.select({ path: [0, 0], offset: 0 })],
    [
      'a change elsewhere',
      (e: Editor) => e.tf.insertNodes({ type: 'p', children: [{ text: 'n' }] }, { at: [1] }),
    ],
  ])('is removed by %s', async (_, change) => {
    const editor = await withSuggestion('A ', 'big dog.');
    change(editor);
    expect(shown(editor)).toBeNull();
  });

  it('a notice is not taken by typing its first character', async () => {
    replies.push({ status: 500, body: 'boom' });
    const editor = focusedEditor();
    typeText(editor, 'A ');
    await settle();
    expect(shown(editor)?.notice).toBe(true);
    typeText(editor, 'T');
    expect(shown(editor)).toBeNull();
  });
});
