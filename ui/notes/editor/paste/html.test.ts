import { describe, expect, it } from 'vitest';
import { cleanPastedHtml } from './html';
import { headlessEditor } from '../testing/headlessEditor';

const pasteHtml = (html: string) => {
  const editor = headlessEditor();
  const data: Record<string, string> = { 'text/html': html, 'text/plain': 'fallback' };
  editor.tf.insertData({
    getData: (type: string) => data[type] ?? '',
    types: Object.keys(data),
    files: [] as unknown as FileList,
    items: [],
  });
  return JSON.stringify(editor.children);
};

const HOSTILE = [
  '<p>a<script>alert(1)</script>b</p>',
  '<p onclick="alert(2)" onmouseover="alert(3)">a</p>',
  '<img src="x" onerror="alert(4)">',
  '<a href="javascript:alert(5)">l</a>',
  '<a href=" JaVaScRiPt:alert(6)">l</a>',
  '<iframe src="javascript:alert(7)"></iframe>',
  '<iframe srcdoc="<script>alert(8)</script>"></iframe>',
  '<frameset><frame src="https://x.org"></frameset>',
  '<object data="x.swf"></object><embed src="x.swf">',
  '<style>p{color:red}</style><p>s</p><noscript>alert(9)</noscript>',
];

describe('pasted HTML', () => {
  it.each(HOSTILE)('%s leaves no script, event attribute or frame', (html) => {
    const cleaned = cleanPastedHtml(html);
    expect(cleaned).not.toMatch(/<script|\son\w+=|javascript:|<frame|<object|<embed|srcdoc|alert/i);
    expect(pasteHtml(html)).not.toMatch(/alert|javascript|onerror|onclick/i);
  });

  it('keeps an inline frame with an http(s) address for the media embeds', () => {
    expect(cleanPastedHtml('<iframe src="https://player.vimeo.com/video/1"></iframe>')).toContain(
      'src="https://player.vimeo.com/video/1"',
    );
  });

  it('reads ordinary formatting and applies style sheets before reading', () => {
    const json = pasteHtml(
      '<style>.r { font-weight: bold }</style><h2>T</h2><p>plain <span class="r">bold</span></p>',
    );
    expect(json).toContain('"type":"h2"');
    expect(json).toContain('{"text":"bold","bold":true}');
  });
});
