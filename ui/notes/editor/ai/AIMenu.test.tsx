import { afterEach, describe, expect, it, vi } from 'vitest';
import { act, fireEvent, render, screen } from '@testing-library/react';
import DocumentEditor from '../DocumentEditor';

const metaJ = () =>
  act(() => {
    fireEvent.keyDown(window, { key: 'j', code: 'KeyJ', metaKey: true });
  });

function openOn(text: string) {
  render(
    <DocumentEditor viewId="ai" value={[{ type: 'p', children: [{ text }] }]} onChange={vi.fn()} />,
  );
  metaJ();
  return screen.getByPlaceholderText('Ask AI anything...');
}

const options = () =>
  screen.queryAllByRole('option').map((o) => [o.textContent, o.getAttribute('aria-selected')]);

afterEach(() => vi.unstubAllGlobals());

describe('the AI menu', () => {
  it('opens with Meta+J on the cursor commands, the first one highlighted', () => {
    openOn('');
    expect(screen.getByRole('dialog', { name: 'AI menu' })).toBeInTheDocument();
    expect(options()).toEqual([
      ['✎续写', 'true'],
      ['≡总结一下', 'false'],
      ['?解释一下', 'false'],
    ]);
  });

  it('shows the selection commands for a cursor inside a paragraph', () => {
    openOn('Hello world');
    expect(options().map(([label]) => label?.slice(1))).toEqual([
      '提升写作',
      '加长句子',
      '缩短句子',
      '修改错误',
      '精简句子',
      '解释一下',
    ]);
  });

  it('works on the selection the page holds when the editor has not read all of it yet', () => {
    const fetch = vi.fn(() => new Promise<Response>(() => {}));
    vi.stubGlobal('fetch', fetch);
    render(
      <DocumentEditor
        viewId="ai"
        value={[{ type: 'p', children: [{ text: 'Hello world' }] }]}
        onChange={vi.fn()}
      />,
    );
    // As during Shift+Arrow: the editor reads the page's selection at most every 100 ms, so
    // "Hello" is taken at once and the change to "world" right after is not yet.
    const text = screen.getByText('Hello world').firstChild!;
    const selectPage = (start: number, end: number) => {
      const range = document.createRange();
      range.setStart(text, start);
      range.setEnd(text, end);
      window.getSelection()!.removeAllRanges();
      window.getSelection()!.addRange(range);
    };
    act(() => selectPage(0, 5));
    act(() => selectPage(6, 11));
    metaJ();
    expect(options().map(([label]) => label?.slice(1))[0]).toBe('提升写作');
    fireEvent.keyDown(screen.getByPlaceholderText('Ask AI anything...'), { key: 'Enter' });
    const body = JSON.parse(
      (fetch.mock.calls[0] as unknown as [string, RequestInit])[1].body as string,
    );
    expect(body.system).toContain('<Selection>\nworld\n</Selection>');
  });

  it('filters by command id and highlights the first match; the arrows move it', () => {
    const field = openOn('');
    fireEvent.change(field, { target: { value: 'e' } });
    expect(options()).toEqual([
      ['✎续写', 'true'],
      ['≡总结一下', 'false'],
      ['?解释一下', 'false'],
    ]);
    fireEvent.keyDown(field, { key: 'ArrowDown' });
    expect(options()[1][1]).toBe('true');
    fireEvent.change(field, { target: { value: 'sum' } });
    expect(options()).toEqual([['≡总结一下', 'true']]);
  });

  it('sends a free prompt that matches no command, showing Thinking...', async () => {
    const fetch = vi.fn(() => new Promise<Response>(() => {}));
    vi.stubGlobal('fetch', fetch);
    const field = openOn('');
    fireEvent.change(field, { target: { value: '写一首诗' } });
    expect(options()).toEqual([]);
    fireEvent.keyDown(field, { key: 'Enter' });
    expect(await screen.findByRole('status')).toHaveTextContent('Thinking...');
    const body = JSON.parse(
      (fetch.mock.calls[0] as unknown as [string, RequestInit])[1].body as string,
    );
    expect(body.messages[0].content.split('\n').at(-1)).toBe('写一首诗');
  });

  it.each([
    [
      'Backspace in the empty field',
      (field: HTMLElement) => fireEvent.keyDown(field, { key: 'Backspace' }),
    ],
    ['Escape', (field: HTMLElement) => fireEvent.keyDown(field, { key: 'Escape' })],
    ['a press outside', () => fireEvent.mouseDown(document.body)],
  ])('closes on %s', (_name, close) => {
    const field = openOn('');
    act(() => {
      close(field);
    });
    expect(screen.queryByRole('dialog', { name: 'AI menu' })).toBeNull();
  });
});
