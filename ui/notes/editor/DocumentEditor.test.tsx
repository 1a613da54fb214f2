import { describe, expect, it, vi } from 'vitest';
import { render, screen } from '@testing-library/react';
import DocumentEditor from './DocumentEditor';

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
