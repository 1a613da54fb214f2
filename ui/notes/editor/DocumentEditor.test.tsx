import { describe, expect, it, vi } from 'vitest';
import { act, fireEvent, render, screen, waitFor } from '@testing-library/react';
import DocumentEditor from './DocumentEditor';
import { computeEditableTargets } from './testing/editableTargets';

describe('DocumentEditor', () => {
  it('shows stored nodes, and HTML when the content is a string', () => {
    const { unmount } = render(
      <DocumentEditor
        viewId="a"
        value={[{ type: 'h2', children: [{ text: 'Plans', bold: true }] }]}
        onChange={vi.fn()}
      />,
    );
    expect(screen.getByText('Plans').closest('h2')).not.toBeNull();
    expect(document.getElementById('scroll_container')).not.toBeNull();
    unmount();
    render(<DocumentEditor viewId="b" value="<h3>From <b>HTML</b></h3>" onChange={vi.fn()} />);
    expect(screen.getByText('HTML').closest('h3')).not.toBeNull();
  });

  it('replaces its value when a different content is handed in', async () => {
    const onChange = vi.fn();
    const { rerender } = render(
      <DocumentEditor
        viewId="a"
        value={[{ type: 'p', children: [{ text: 'old' }] }]}
        onChange={onChange}
      />,
    );
    rerender(
      <DocumentEditor
        viewId="a"
        value={[{ type: 'p', children: [{ text: 'new' }] }]}
        onChange={onChange}
      />,
    );
    expect(await screen.findByText('new')).toBeInTheDocument();
    expect(screen.queryByText('old')).toBeNull();
  });

  it('hands out changes of the value, not moves of the cursor', async () => {
    computeEditableTargets();
    const onChange = vi.fn();
    render(
      <DocumentEditor
        viewId="a"
        value={[{ type: 'p', children: [{ text: 'Hello world' }] }]}
        onChange={onChange}
      />,
    );
    const text = screen.getByText('Hello world').firstChild!;
    const selectPage = (start: number, end = start) => {
      const range = document.createRange();
      range.setStart(text, start);
      range.setEnd(text, end);
      window.getSelection()!.removeAllRanges();
      window.getSelection()!.addRange(range);
    };
    // The editor reads the page's selection at most every 100 ms.
    const settle = () => new Promise((resolve) => setTimeout(resolve, 150));
    act(() => selectPage(5));
    await settle();
    act(() => selectPage(0, 5));
    await settle();
    expect(onChange).not.toHaveBeenCalled();

    fireEvent.keyDown(document.querySelector('[data-slate-editor="true"]')!, {
      key: 'b',
      code: 'KeyB',
      ctrlKey: true,
    });
    await waitFor(() => expect(onChange).toHaveBeenCalledTimes(1));
    expect(onChange.mock.calls[0][0]).toEqual([
      {
        type: 'p',
        children: [{ text: 'Hello', bold: true }, { text: ' world' }],
      },
    ]);
  });

  it('marks an empty heading 1 as "Untitled"', () => {
    render(
      <DocumentEditor
        viewId="a"
        value={[{ type: 'h1', children: [{ text: '' }] }]}
        onChange={vi.fn()}
      />,
    );
    expect(document.querySelector('h1')?.getAttribute('data-placeholder')).toBe('Untitled');
  });
});
