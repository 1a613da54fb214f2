import { describe, expect, it, vi } from 'vitest';
import { render, screen, waitFor } from '@testing-library/react';
import DocumentEditor from './DocumentEditor';
import { headlessEditor } from './testing/headlessEditor';

const cell = (text: string) => ({ type: 'td', children: [{ type: 'p', children: [{ text }] }] });

const STORED = [
  { type: 'h2', id: 'hh001', children: [{ text: 'Section' }] },
  { type: 'toc', children: [{ text: '' }] },
  {
    type: 'table',
    colSizes: [120, 0],
    children: [
      { type: 'tr', children: [cell('a1'), cell('b1')] },
      { type: 'tr', children: [cell('a2'), cell('b2')] },
    ],
  },
  {
    type: 'column_group',
    layout: [50, 50],
    children: [
      { type: 'column', width: '50%', children: [{ type: 'p', children: [{ text: 'left' }] }] },
      { type: 'column', width: '50%', children: [{ type: 'p', children: [{ text: 'right' }] }] },
    ],
  },
  { type: 'img', url: 'data:image/png;base64,AAAA', width: 200, children: [{ text: '' }] },
  { type: 'media_embed', url: 'javascript:alert(1)', children: [{ text: '' }] },
  { type: 'p', children: [{ type: 'a', url: 'javascript:alert(1)', children: [{ text: 'bad' }] }] },
  { type: 'p', children: [{ text: '' }] },
];

describe('stored blocks', () => {
  it('shows tables, columns, the table of contents, images; unsafe addresses lead nowhere', () => {
    render(<DocumentEditor viewId="s" value={STORED} onChange={vi.fn()} />);
    expect(document.querySelectorAll('td')).toHaveLength(4);
    expect(screen.getByText('left')).toBeInTheDocument();
    expect(screen.getByRole('button', { name: 'Section' })).toBeInTheDocument();
    expect(document.querySelector('img')?.getAttribute('src')).toBe('data:image/png;base64,AAAA');
    expect(document.querySelector('iframe')).toBeNull();
    expect(screen.getByText('bad').closest('a')?.hasAttribute('href')).toBe(false);
  });

  it('a document without headings says how to fill the table of contents', () => {
    render(
      <DocumentEditor
        viewId="t"
        value={[
          { type: 'toc', children: [{ text: '' }] },
          { type: 'p', children: [{ text: '' }] },
        ]}
        onChange={vi.fn()}
      />,
    );
    expect(
      screen.getByText('Create a heading to display the table of contents.'),
    ).toBeInTheDocument();
  });
});

describe('dropped or pasted image files', () => {
  it('are inserted as images with a data URL of the whole file', async () => {
    const editor = headlessEditor();
    const file = new File([new Uint8Array([137, 80, 78, 71])], 'a.png', { type: 'image/png' });
    editor.tf.insertData({
      getData: () => '',
      types: ['Files'],
      files: [file] as unknown as FileList,
      items: [],
    });
    await waitFor(() => expect(editor.children.some((n) => n.type === 'img')).toBe(true));
    const img = editor.children.find((n) => n.type === 'img')!;
    expect(img.url).toBe('data:image/png;base64,iVBORw==');
  });
});
