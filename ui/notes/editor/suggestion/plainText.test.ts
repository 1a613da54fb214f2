import { describe, expect, it } from 'vitest';
import { plainSuggestion, withoutBlockSyntax, withoutInlineSyntax } from './plainText';

describe('Markdown taken off a suggestion', () => {
  it.each([
    ['# Title', 'Title'],
    ['### deep heading', 'deep heading'],
    ['#hashtag stays', '#hashtag stays'],
    ['> quoted', 'quoted'],
    ['> > nested quote', 'nested quote'],
    ['- item', 'item'],
    ['* item', 'item'],
    ['1. first', 'first'],
    ['  2) second', 'second'],
    ['a\n---\nb', 'a\nb'],
    ['a\n* * *\nb', 'a\nb'],
    ['before\n```js\nconst x = 1;\n```\nafter', 'before\nafter'],
    ['one<br>two<br/>three', 'one\ntwo\nthree'],
    ['5 - 3 = 2', '5 - 3 = 2'],
  ])('block syntax: %j reads %j', (reply, plain) => {
    expect(withoutBlockSyntax(reply)).toBe(plain);
  });

  it.each([
    ['**bold** text', 'bold text'],
    ['_italic_ and *also*', 'italic and also'],
    ['***both***', 'both'],
    ['**_nested_**', 'nested'],
    ['~~gone~~', 'gone'],
    ['see [the docs](https://example.com).', 'see the docs.'],
    ['![a chart](x.png)', 'a chart'],
    ['`code` here', 'code here'],
    ['snake_case_name', 'snake_case_name'],
    ['2 * 3 * 4', '2 * 3 * 4'],
    ['a&nbsp;b', 'a\u00a0b'],
    ['&lt;tag&gt; &amp; more', '<tag> & more'],
    // Decoded once: an escaped entity stays an entity.
    ['&amp;lt;', '&lt;'],
    ['&copy; stays', '&copy; stays'],
  ])('inline syntax: %j reads %j', (reply, plain) => {
    expect(withoutInlineSyntax(reply)).toBe(plain);
  });

  it('takes block syntax off before inline syntax, and keeps the white space at the ends', () => {
    expect(plainSuggestion('## **Bold** heading')).toBe('Bold heading');
    expect(plainSuggestion('- [link](u) and `x`')).toBe('link and x');
    expect(plainSuggestion(' goes on, ')).toBe(' goes on, ');
  });
});
