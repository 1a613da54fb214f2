import { describe, expect, it, vi } from 'vitest';
import { escapeHtml } from '../escapeHtml';
import {
  buildContentParts,
  dataUrlOf,
  isAcceptedPath,
  mimeTypeOf,
  readDroppedFiles,
} from './attachments';

describe('dropped file types', () => {
  it.each([
    ['/p/a.png', true, 'image/png'],
    ['/p/A.JPG', true, 'image/jpeg'],
    ['/p/b.jpeg', true, 'image/jpeg'],
    ['/p/c.Gif', true, 'image/gif'],
    ['/p/d.bmp', true, 'image/bmp'],
    ['/p/e.webp', true, 'image/webp'],
    ['/p/f.PDF', true, 'application/pdf'],
    ['/p/notes.txt', false, 'application/octet-stream'],
    ['/p/png', false, 'application/octet-stream'],
    ['/p/archive.png.zip', false, 'application/octet-stream'],
    ['/p/x.constructor', false, 'application/octet-stream'],
  ])('%s: accepted %s, type %s', (path, accepted, mime) => {
    expect(isAcceptedPath(path)).toBe(accepted);
    expect(mimeTypeOf(path)).toBe(mime);
  });

  it('reads the files one after the other and skips the ones the host cannot read', async () => {
    const order: string[] = [];
    const failures: string[] = [];
    const urls = await readDroppedFiles(['/a.JPG', '/gone.png', '/c.pdf'], {
      readFile: vi.fn(async (path: string) => {
        order.push(path);
        if (path === '/gone.png') throw new Error('No such file (os error 2)');
        return 'QUJD';
      }),
      onFailure: (path) => failures.push(path),
    });
    expect(order).toEqual(['/a.JPG', '/gone.png', '/c.pdf']);
    expect(failures).toEqual(['/gone.png']);
    expect(urls).toEqual(['data:image/jpeg;base64,QUJD', 'data:application/pdf;base64,QUJD']);
    expect(dataUrlOf('/x.webp', '')).toBe('data:image/webp;base64,');
  });
});

describe('message content', () => {
  it('escapes the five markup characters', () => {
    expect(escapeHtml(`a<b & "c" 'd'>`)).toBe('a&lt;b &amp; &quot;c&quot; &#39;d&#39;&gt;');
  });

  it('puts the text part first and one image part per attachment; no text part for empty text', () => {
    expect(
      buildContentParts('hi', ['data:image/png;base64,AA', 'data:application/pdf;base64,BB']),
    ).toEqual([
      { type: 'text', text: 'hi' },
      { type: 'image_url', image_url: { url: 'data:image/png;base64,AA' } },
      { type: 'image_url', image_url: { url: 'data:application/pdf;base64,BB' } },
    ]);
    expect(buildContentParts('', ['data:x'])).toEqual([
      { type: 'image_url', image_url: { url: 'data:x' } },
    ]);
  });
});
