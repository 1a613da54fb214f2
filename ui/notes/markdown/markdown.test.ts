import { describe, expect, it } from 'vitest';
import type { ElementNode } from '../editor/documentFormat';
import { answerMarkdown } from './answerMarkdown';
import { conversationMarkdown } from './conversationMarkdown';
import { documentToMarkdown } from './documentToMarkdown';
import { markdownToBlocks, withNewIds } from './markdownToBlocks';

/** Blocks without element ids, which are random. */
const withoutIds = (nodes: unknown) =>
  JSON.parse(JSON.stringify(nodes, (key, v) => (key === 'id' ? undefined : v)));

const p = (text: string, fields: Record<string, unknown> = {}): ElementNode => ({
  type: 'p',
  ...fields,
  children: [{ text }],
});
const code = (lang: string | undefined, ...lines: string[]): ElementNode => ({
  type: 'code_block',
  ...(lang ? { lang } : {}),
  children: lines.map((text) => ({ type: 'code_line', children: [{ text }] })),
});
const cell = (type: 'th' | 'td', text: string): ElementNode => ({ type, children: [p(text)] });

describe('Markdown read into blocks', () => {
  it.each([
    [
      'a code block keeps its language and empty lines',
      '```py\nprint(1)\n\nx = 2\n```',
      [code('python', 'print(1)', '', 'x = 2')],
    ],
    [
      'an unknown fence language is kept, plain text is none',
      '```rust\nfn main() {}\n```\n\n```text\nplain\n```',
      [code('rust', 'fn main() {}'), code(undefined, 'plain')],
    ],
    [
      'a table has a header row and cells of paragraphs',
      '| a | b |\n|---|---|\n| 1 | **2** |',
      [
        {
          type: 'table',
          children: [
            { type: 'tr', children: [cell('th', 'a'), cell('th', 'b')] },
            {
              type: 'tr',
              children: [
                cell('td', '1'),
                { type: 'td', children: [{ type: 'p', children: [{ text: '2', bold: true }] }] },
              ],
            },
          ],
        },
      ],
    ],
    [
      'nested, numbered and to-do lists are list paragraphs with their indent',
      '- one\n  - two\n\n3. three\n4. four\n\n- [ ] open\n- [x] done',
      [
        p('one', { listStyleType: 'disc', indent: 1 }),
        p('two', { listStyleType: 'disc', indent: 2 }),
        p('three', { listStyleType: 'decimal', indent: 1, listStart: 3 }),
        p('four', { listStyleType: 'decimal', indent: 1, listStart: 4 }),
        p('open', { listStyleType: 'todo', indent: 1, checked: false }),
        p('done', { listStyleType: 'todo', indent: 1, checked: true }),
      ],
    ],
    [
      'the first item of a list carries no number',
      '1. a\n2. b',
      [
        p('a', { listStyleType: 'decimal', indent: 1 }),
        p('b', { listStyleType: 'decimal', indent: 1, listStart: 2 }),
      ],
    ],
    [
      'inline math keeps its text, stars and underscores included',
      'so $a_1*b_2*c$ holds',
      [p('so $a_1*b_2*c$ holds')],
    ],
    ['display math keeps its text', '$$\n\\sum_i x_i * y\n$$', [p('$$\\sum_i x_i * y$$')]],
    [
      'several lines of display math stay on their lines',
      '$$\na \\\\\nb\n$$',
      [p('$$\na \\\\\nb\n$$')],
    ],
    ['raw HTML is inert text', '<div onclick="x()">hi</div>', [p('<div onclick="x()">hi</div>')]],
    ['a script is inert text', '<script>alert(1)</script>', [p('<script>alert(1)</script>')]],
    ['inline HTML is inert text', 'a <b onmouseover="x">b</b>', [p('a <b onmouseover="x">b</b>')]],
    ['a link to a script address is only its text', '[click](javascript:alert(1))', [p('click')]],
    ['an image from a script address is only its caption', '![cat](javascript:x)', [p('cat')]],
    [
      'a web image keeps its address and caption',
      '![cat](https://e.x/cat.png)',
      [
        {
          type: 'img',
          url: 'https://e.x/cat.png',
          caption: [{ text: 'cat' }],
          children: [{ text: '' }],
        },
      ],
    ],
    ['footnotes are plain text', 'a[^1]\n\n[^1]: note', [p('a[^1]'), p('note')]],
    [
      'a quotation holds its lines as text',
      '> one\n>\n> two',
      [{ type: 'blockquote', children: [{ text: 'one\ntwo' }] }],
    ],
    ['nothing gives no blocks', '  \n\n', []],
  ])('%s', (_name, markdown, blocks) => {
    expect(markdownToBlocks(markdown)).toEqual(blocks);
  });

  it('keeps marks and links, each inline element between texts', () => {
    expect(markdownToBlocks('**b** _i_ ~~s~~ `c` [l](https://e.x)')).toEqual([
      {
        type: 'p',
        children: [
          { text: 'b', bold: true },
          { text: ' ' },
          { text: 'i', italic: true },
          { text: ' ' },
          { text: 's', strikethrough: true },
          { text: ' ' },
          { text: 'c', code: true },
          { text: ' ' },
          { type: 'a', url: 'https://e.x', children: [{ text: 'l' }] },
          { text: '' },
        ],
      },
    ]);
  });
});

describe('document written as Markdown', () => {
  const fixture: ElementNode[] = [
    { type: 'h1', id: 'a1', children: [{ text: 'Title' }] },
    { type: 'h3', children: [{ text: 'Sub' }] },
    {
      type: 'p',
      children: [
        { text: 'plain ' },
        { text: 'bold', bold: true },
        { text: ' and ' },
        { type: 'a', url: 'https://e.x/', children: [{ text: 'link' }] },
        { text: ' costs $5, math $x_1*y$' },
      ],
    },
    p('one', { listStyleType: 'disc', indent: 1 }),
    p('deeper', { listStyleType: 'disc', indent: 2 }),
    p('first', { listStyleType: 'decimal', indent: 1 }),
    p('second', { listStyleType: 'decimal', indent: 1, listStart: 2 }),
    p('task', { listStyleType: 'todo', indent: 1, checked: true }),
    code('typescript', 'const a = 1;', '', '  return a * 2;'),
    {
      type: 'table',
      children: [
        { type: 'tr', children: [cell('th', 'name'), cell('th', 'value')] },
        { type: 'tr', children: [cell('td', 'x'), cell('td', '1')] },
      ],
    },
  ];

  it('reads back with its headings, lists, code and tables', () => {
    const markdown = documentToMarkdown(fixture);
    expect(markdownToBlocks(markdown)).toEqual(withoutIds(fixture));
  });

  it.each([
    [
      'an image is a link to it',
      [
        {
          type: 'img',
          url: 'https://e.x/c.png',
          caption: [{ text: 'cat' }],
          children: [{ text: '' }],
        },
      ],
      '[cat](https://e.x/c.png)',
    ],
    [
      'an image without caption is still a link',
      [{ type: 'img', url: 'https://e.x/c.png', children: [{ text: '' }] }],
      '[图片](https://e.x/c.png)',
    ],
    ['display math is written on its own lines', [p('$$x^2 * y$$')], '$$\nx^2 * y\n$$'],
    [
      'text that only looks like syntax is escaped',
      [p('<b>1</b> *not bold*')],
      '\\<b>1\\</b> \\*not bold\\*',
    ],
    [
      'chips read as their text',
      [
        {
          type: 'p',
          children: [
            { text: 'ask ' },
            { type: 'mention', value: 'Ann', key: '1', children: [{ text: '' }] },
            { text: ' on ' },
            { type: 'date', date: 'Mon Jan 05 2026', children: [{ text: '' }] },
            { text: '' },
          ],
        },
      ],
      'ask @Ann on Mon Jan 05 2026',
    ],
    [
      'a to-do line is a task item',
      [{ type: 'action_item', checked: false, children: [{ text: 'call' }] }],
      '- [ ] call',
    ],
    [
      'a quotation keeps its lines',
      [{ type: 'blockquote', children: [{ text: 'a\nb' }] }],
      '> a\n> b',
    ],
    [
      'columns and toggles give their text, drawings nothing',
      [
        {
          type: 'column_group',
          children: [
            { type: 'column', children: [p('left')] },
            { type: 'column', children: [p('right')] },
          ],
        },
        { type: 'toggle', children: [{ text: 'more' }] },
        { type: 'excalidraw', data: {}, children: [{ text: '' }] },
      ],
      'left\n\nright\n\nmore',
    ],
    [
      'pasted nested lists are list items',
      [
        {
          type: 'ol',
          children: [
            {
              type: 'li',
              children: [
                { type: 'lic', children: [{ text: 'a' }] },
                {
                  type: 'ul',
                  children: [
                    { type: 'li', children: [{ type: 'lic', children: [{ text: 'b' }] }] },
                  ],
                },
              ],
            },
            { type: 'li', children: [{ type: 'lic', children: [{ text: 'c' }] }] },
          ],
        },
      ],
      '1. a\n   - b\n2. c',
    ],
    ['an empty document is nothing', [p('')], ''],
  ])('%s', (_name, blocks, markdown) => {
    expect(documentToMarkdown(blocks).trim()).toBe(markdown);
  });
});

describe('answers written as Markdown', () => {
  const codeHtml =
    '<div class="code-block"><div class="code-header"><span class="code-lang">python</span><button type="button" class="copy-btn"><span>复制</span></button></div><pre><code class="language-python">print("a")\n# not a heading\n</code></pre></div>';

  it.each([
    [
      'a code block with its language, without its header',
      codeHtml,
      '```python\nprint("a")\n# not a heading\n```',
    ],
    [
      'shown markup stays text',
      '<p>&lt;script&gt;alert(1)&lt;/script&gt; 2*3</p>',
      '\\<script\\>alert(1)\\</script\\> 2\\*3',
    ],
    ['a real script is dropped', '<p>a</p><script>alert(1)</script>', 'a'],
    ['TeX stays as written', '<p>so $a_1*b$ and $5</p>', 'so $a_1*b$ and \\$5'],
    ['TeX filling a paragraph is display math', '<p>$$\nx^2\n$$</p>', '$$\nx^2\n$$'],
    [
      'lists with to-do boxes and numbers',
      '<ol start="2"><li>a<ul><li>b</li></ul></li></ol><ul><li><input type="checkbox" checked disabled> c</li></ul>',
      '2. a\n   - b\n\n- [x] c',
    ],
    [
      'a table with its header',
      '<table><thead><tr><th>a</th><th>b|c</th></tr></thead><tbody><tr><td><strong>1</strong></td><td>2</td></tr></tbody></table>',
      '| a | b\\|c |\n| --- | --- |\n| **1** | 2 |',
    ],
    ['a line that looks like a list stays text', '<p>- no<br>1. no</p>', '\\- no\\\n\\1. no'],
  ])('%s', (_name, html, markdown) => {
    expect(answerMarkdown(html)).toBe(markdown);
  });

  it('reads back into the blocks the answer shows', () => {
    const html = `<h2>Plan</h2><ul><li>one</li><li>two</li></ul>${codeHtml}<table><tr><th>k</th></tr><tr><td>v</td></tr></table><p>&lt;img src=x onerror=alert(1)&gt;</p>`;
    expect(markdownToBlocks(answerMarkdown(html))).toEqual([
      { type: 'h2', children: [{ text: 'Plan' }] },
      p('one', { listStyleType: 'disc', indent: 1 }),
      p('two', { listStyleType: 'disc', indent: 1 }),
      code('python', 'print("a")', '# not a heading'),
      {
        type: 'table',
        children: [
          { type: 'tr', children: [cell('th', 'k')] },
          { type: 'tr', children: [cell('td', 'v')] },
        ],
      },
      p('<img src=x onerror=alert(1)>'),
    ]);
  });

  it('a conversation puts questions and answers under headings', () => {
    expect(
      conversationMarkdown('Trip', [
        { role: 'user', message_html: 'where?<br>when?' },
        { role: 'assistant', message_html: '<h1>Rome</h1><p>in May</p>' },
        { role: 'assistant', message_html: '' },
      ]),
    ).toBe('# Trip\n\n## 问题\n\nwhere?\\\nwhen?\n\n## 回答\n\n### Rome\n\nin May\n');
  });
});

describe('ids of new blocks', () => {
  it('every element gets one that the document does not hold yet, none twice', () => {
    const draws = ['taken', 'a', 'a', 'b', 'c', 'd'];
    const [table] = withNewIds(
      [{ type: 'table', children: [{ type: 'tr', children: [cell('td', 'x')] }] }],
      new Set(['taken']),
      () => draws.shift()!,
    );
    const row = table.children[0] as ElementNode;
    const td = row.children[0] as ElementNode;
    expect([table.id, row.id, td.id, (td.children[0] as ElementNode).id]).toEqual([
      'a',
      'b',
      'c',
      'd',
    ]);
  });
});
