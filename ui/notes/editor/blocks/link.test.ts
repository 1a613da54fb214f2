import { describe, expect, it } from 'vitest';
import { safeLinkHref } from './link';
import { headlessEditor, typeText, withoutIds } from '../testing/headlessEditor';

describe('link addresses', () => {
  it.each([
    ['https://example.org/a?b=1', 'https://example.org/a?b=1'],
    ['http://example.org', 'http://example.org'],
    ['mailto:a@b.org', 'mailto:a@b.org'],
    ['tel:+861234', 'tel:+861234'],
    ['javascript:alert(1)', undefined],
    ['JaVaScRiPt:alert(1)', undefined],
    [' javascript:alert(1)', undefined],
    ['data:text/html,<script>1</script>', undefined],
    ['file:///etc/passwd', undefined],
    ['/login', undefined],
    ['vbscript:x', undefined],
    [42, undefined],
  ])('%j may open as %j', (url, expected) => {
    expect(safeLinkHref(url)).toBe(expected);
  });

  it('makes a typed address followed by a space a link', () => {
    const editor = headlessEditor();
    typeText(editor, 'see https://example.org ');
    const kids = withoutIds(editor.children[0].children);
    expect(kids).toContainEqual({
      type: 'a',
      url: 'https://example.org',
      children: [{ text: 'https://example.org' }],
    });
  });
});
