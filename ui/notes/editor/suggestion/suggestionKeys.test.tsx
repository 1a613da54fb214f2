import { afterEach, describe, expect, it, vi } from 'vitest';
import { act, fireEvent, render } from '@testing-library/react';
import {
  Plate,
  PlateContent,
  PlateElement,
  createPlateEditor,
  type PlateElementProps,
} from 'platejs/react';
import { editorOptions } from '../plugins';
import { computeEditableTargets } from '../testing/editableTargets';
import { handleSuggestionKey, SuggestionPlugin } from './SuggestionPlugin';
import type { ShownSuggestion } from './state';

// The suggestion on screen: drawn after its block's text, and the keys that take or drop it.

afterEach(() => {
  vi.useRealTimers();
  vi.unstubAllGlobals();
});

const KEY_CODES = { Tab: 9, Escape: 27, ArrowRight: 39, ' ': 32 };

function renderWith(shown: Omit<ShownSuggestion, 'path'>) {
  const editor = createPlateEditor({
    ...editorOptions,
    value: [
      { type: 'p', id: 'b1', children: [{ text: 'The ' }] },
      { type: 'p', id: 'b2', children: [{ text: 'other' }] },
    ],
  });
  const { container } = render(
    <Plate editor={editor}>
      <PlateContent />
    </Plate>,
  );
  act(() => {
    editor.tf.select(editor.api.end([0]));
    editor.setOption(SuggestionPlugin, 'shown', { ...shown, path: [0] });
  });
  const ghost = () => container.querySelector('.nb-ghost-text');
  // Straight to the editor's key handling: jsdom's contenteditable sends no keys to it.
  // Key codes as browsers send them: hotkeys are matched by code.
  const press = (key: keyof typeof KEY_CODES, init: Partial<KeyboardEventInit> = {}) =>
    act(() => {
      const event = new KeyboardEvent('keydown', {
        key,
        keyCode: KEY_CODES[key],
        which: KEY_CODES[key],
        cancelable: true,
        ...init,
      });
      const used = handleSuggestionKey(editor, event);
      expect(event.defaultPrevented).toBe(used);
    });
  return { editor, ghost, press };
}

describe('suggestion on screen', () => {
  it('is drawn after its own block only, and is no part of the value', () => {
    const { editor, ghost } = renderWith({ blockId: 'b1', text: 'quick fox.', notice: false });
    expect(ghost()?.textContent).toBe('quick fox.');
    expect(ghost()?.closest('[data-slate-node="element"]')?.textContent).toBe('The quick fox.');
    expect(ghost()?.getAttribute('contenteditable')).toBe('false');
    expect(document.querySelectorAll('.nb-ghost-text')).toHaveLength(1);
    expect(JSON.stringify(editor.children)).not.toContain('quick');
  });

  it('Tab inserts it as inline Markdown and it is gone', () => {
    const { editor, ghost, press } = renderWith({
      blockId: 'b1',
      text: 'quick **brown** fox.',
      notice: false,
    });
    press('Tab');
    expect(editor.children[0].children).toEqual([
      { text: 'The quick ' },
      { text: 'brown', bold: true },
      { text: ' fox.' },
    ]);
    expect(ghost()).toBeNull();
    // Tab did not indent the paragraph either.
    expect((editor.children[0] as { indent?: number }).indent).toBeUndefined();
  });

  it('Tab only dismisses a failure notice: no error text reaches the document', () => {
    const { editor, ghost, press } = renderWith({
      blockId: 'b1',
      text: 'Try with a valid OpenAI API key for real AI suggestions',
      notice: true,
    });
    expect(ghost()?.classList.contains('nb-ghost-notice')).toBe(true);
    press('Tab');
    expect(ghost()).toBeNull();
    expect(editor.api.string([0])).toBe('The ');
  });

  it('Meta+Right Arrow inserts the next word and keeps the rest; undo gives it back', () => {
    const { editor, ghost, press } = renderWith({
      blockId: 'b1',
      text: 'quick fox.',
      notice: false,
    });
    press('ArrowRight', { metaKey: true });
    expect(editor.api.string([0])).toBe('The quick');
    expect(ghost()?.textContent).toBe(' fox.');
    act(() => {
      editor.tf.undo();
    });
    expect(editor.api.string([0])).toBe('The ');
    expect(ghost()?.textContent).toBe('quick fox.');
  });

  it('Escape removes it and changes nothing else', () => {
    const { editor, ghost, press } = renderWith({
      blockId: 'b1',
      text: 'quick fox.',
      notice: false,
    });
    press('Escape');
    expect(ghost()).toBeNull();
    expect(editor.api.string([0])).toBe('The ');
  });

  it('leaving the editor removes it', () => {
    computeEditableTargets();
    const { ghost } = renderWith({ blockId: 'b1', text: 'quick fox.', notice: false });
    const editable = document.querySelector('[contenteditable="true"]') as HTMLElement;
    act(() => {
      fireEvent.blur(editable);
    });
    expect(ghost()).toBeNull();
  });

  it('showing, changing and hiding it re-renders only the block it continues', () => {
    const renders = new Map<string, number>();
    function CountedParagraph(props: PlateElementProps) {
      const id = String(props.element.id);
      renders.set(id, (renders.get(id) ?? 0) + 1);
      return <PlateElement {...props} />;
    }
    const editor = createPlateEditor({
      ...editorOptions,
      components: { p: CountedParagraph },
      value: ['b1', 'b2', 'b3'].map((id) => ({ type: 'p', id, children: [{ text: id }] })),
    });
    render(
      <Plate editor={editor}>
        <PlateContent />
      </Plate>,
    );
    const before = new Map(renders);
    const show = (shown: ShownSuggestion | null) =>
      act(() => editor.setOption(SuggestionPlugin, 'shown', shown));
    show({ blockId: 'b2', path: [1], text: 'more', notice: false });
    show({ blockId: 'b2', path: [1], text: 'mor', notice: false });
    show(null);
    // Known only by its place: the block there is found without the others drawing again.
    show({ path: [2], text: 'by place', notice: false });
    expect(
      document.querySelector('.nb-ghost-text')?.closest('[data-slate-node]')?.textContent,
    ).toBe('b3by place');
    expect(renders.get('b1')).toBe(before.get('b1'));
    expect(renders.get('b2')).toBe((before.get('b2') ?? 0) + 3);
    expect(renders.get('b3')).toBe((before.get('b3') ?? 0) + 1);
  });

  it('Ctrl+Space asks at once, even without a typed space', async () => {
    vi.useFakeTimers();
    const fetchMock = vi.fn(async () => new Response(JSON.stringify({ text: 'x' })));
    vi.stubGlobal('fetch', fetchMock);
    const { editor, press } = renderWith({ blockId: 'b1', text: 'quick.', notice: false });
    act(() => editor.setOption(SuggestionPlugin, 'shown', null));
    press(' ', { ctrlKey: true, code: 'Space' });
    await act(() => vi.advanceTimersByTimeAsync(500));
    expect(fetchMock).toHaveBeenCalledTimes(1);
  });
});
