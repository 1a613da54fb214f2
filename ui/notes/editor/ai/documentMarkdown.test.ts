import { describe, expect, it } from 'vitest';
import type { ElementNode } from '../documentFormat';
import { blocksToMarkdown } from './documentMarkdown';

const p = (...children: ElementNode['children']): ElementNode => ({ type: 'p', children });
const t = (text: string, marks: Record<string, true> = {}) => ({ text, ...marks });

describe('Markdown of blocks', () => {
  it.each<[string, ElementNode[], string]>([
    ['a document of one empty paragraph', [p(t(''))], ''],
    ['paragraphs, an empty one as <br>', [p(t('a')), p(t('')), p(t('b'))], 'a\n\n<br>\n\nb'],
    [
      'headings of every level',
      [1, 2, 3, 4, 5, 6].map((n) => ({ type: `h${n}`, children: [t(`H${n}`)] })),
      '# H1\n\n## H2\n\n### H3\n\n#### H4\n\n##### H5\n\n###### H6',
    ],
    ['a quotation', [{ type: 'blockquote', children: [t('said')] }], '> said'],
    [
      'a code block, its lines run together',
      [
        {
          type: 'code_block',
          lang: 'js',
          children: [
            { type: 'code_line', children: [t('let a;')] },
            { type: 'code_line', children: [t('a = 1;')] },
          ],
        },
      ],
      '```\nlet a;a = 1;\n```',
    ],
    [
      'a rule between paragraphs',
      [p(t('a')), { type: 'hr', children: [t('')] }, p(t('b'))],
      'a\n\n---\n\nb',
    ],
    [
      'an image with its caption',
      [{ type: 'img', url: 'https://x/y.png', caption: [{ text: 'Cap' }], children: [t('')] }],
      '![Cap](https://x/y.png)',
    ],
    [
      'a link inside a paragraph',
      [
        p(
          t('see '),
          { type: 'a', url: 'https://e.x', children: [t('this', { bold: true })] },
          t('.'),
        ),
      ],
      'see [**this**](https://e.x).',
    ],
    [
      'bulleted items with indents',
      [
        { type: 'p', listStyleType: 'disc', indent: 1, children: [t('one')] },
        { type: 'p', listStyleType: 'circle', indent: 2, children: [t('two')] },
        { type: 'p', listStyleType: 'square', indent: 3, children: [t('three')] },
      ],
      '- one\n  - two\n    - three',
    ],
    [
      'numbered items with their numbers',
      [
        { type: 'p', listStyleType: 'decimal', indent: 1, children: [t('a')] },
        { type: 'p', listStyleType: 'decimal', indent: 1, listStart: 2, children: [t('b')] },
        { type: 'p', listStyleType: 'decimal', indent: 2, children: [t('c')] },
        { type: 'p', listStyleType: 'decimal', indent: 2, listStart: 2, children: [t('d')] },
      ],
      '1. a\n2. b\n   1. c\n   2. d',
    ],
    [
      'a list item of several leaves ends without a line feed',
      [
        {
          type: 'p',
          listStyleType: 'disc',
          indent: 1,
          children: [t('x '), t('y', { bold: true })],
        },
        { type: 'p', listStyleType: 'disc', indent: 1, children: [t('z')] },
      ],
      '- x **y**- z',
    ],
    ['another block as its text', [{ type: 'toggle', children: [t('open me')] }], 'open me'],
  ])('%s', (_name, blocks, expected) => {
    expect(blocksToMarkdown(blocks)).toBe(expected);
  });

  it.each<[string, Record<string, true>, string]>([
    ['bold', { bold: true }, '**w**'],
    ['italic', { italic: true }, '_w_'],
    ['strikethrough', { strikethrough: true }, '~~w~~'],
    ['code', { code: true }, '`w`'],
    ['bold and strikethrough', { bold: true, strikethrough: true }, '~~**w**~~'],
    ['italic and code', { italic: true, code: true }, '`_w_`'],
    ['bold and italic', { bold: true, italic: true }, '***w***'],
    [
      'bold, italic and strikethrough',
      { bold: true, italic: true, strikethrough: true },
      '~~***w***~~',
    ],
    ['underline and highlight (not written)', { underline: true, highlight: true }, 'w'],
  ])('marks: %s', (_name, marks, expected) => {
    expect(blocksToMarkdown([p(t('a '), t(' w ', marks), t('b'))])).toBe(`a  ${expected} b`);
  });

  it('leaves white space alone instead of wrapping it', () => {
    expect(blocksToMarkdown([p(t('a'), t('  ', { bold: true }), t('b'))])).toBe('a  b');
  });
});
