import { afterEach, describe, expect, it, vi } from 'vitest';
import { copyFromClick, highlightCodeBlocks } from './codeBlocks';
import { highlightKeywordIn } from './highlightKeyword';
import { scrollTarget } from './scrollTarget';

const Y = (s: string) => `<span style="background-color: yellow;">${s}</span>`;

function highlighted(html: string, keyword: string): string {
  const box = document.createElement('div');
  box.innerHTML = html;
  highlightKeywordIn(box, keyword);
  return box.innerHTML;
}

describe('keyword highlighting', () => {
  it.each([
    { html: '<p>Price: $5 (a+b)</p>', keyword: '(a+b)', out: `<p>Price: $5 ${Y('(a+b)')}</p>` },
    { html: '<p>Foo foo</p>', keyword: 'FOO', out: `<p>${Y('Foo')} ${Y('foo')}</p>` },
    { html: '<p>x</p>', keyword: '', out: '<p>x</p>' },
    // Tag names, attribute values and entities are not text: a short keyword leaves them be.
    { html: '<p>x</p>', keyword: 'p', out: '<p>x</p>' },
    {
      html: '<a href="https://example.com/a" title="a">a link</a>',
      keyword: 'a',
      out: `<a href="https://example.com/a" title="a">${Y('a')} link</a>`,
    },
    { html: '<p>1 &lt; 2 &amp; 3</p>', keyword: 'lt', out: '<p>1 &lt; 2 &amp; 3</p>' },
    { html: '<p>1 &lt; 2</p>', keyword: '<', out: `<p>1 ${Y('&lt;')} 2</p>` },
    {
      html: '<p>ab<b>ab</b>ab</p>',
      keyword: 'b',
      out: `<p>a${Y('b')}<b>a${Y('b')}</b>a${Y('b')}</p>`,
    },
  ])('"$keyword" in $html', ({ html, keyword, out }) => {
    expect(highlighted(html, keyword)).toBe(out);
  });

  it('marks text inside a detached fragment without touching what is not text', () => {
    const fragment = document
      .createRange()
      .createContextualFragment(
        '<div class="code-block"><pre><code id="c1">yes = 1</code></pre></div>',
      );
    highlightKeywordIn(fragment, 'YES');
    const box = document.createElement('div');
    box.append(fragment);
    expect(box.querySelector('code')!.innerHTML).toBe(`${Y('yes')} = 1`);
    expect(box.querySelector('code')!.id).toBe('c1');
  });
});

const block = (id: string, lang: string, code: string) =>
  `<div class="code-block"><div class="code-header"><span>${lang}</span>` +
  `<button class="copy-btn" data-code-id="${id}"><span>复制代码</span></button></div>` +
  `<pre><code id="${id}" class="language-${lang}">${code}</code></pre></div>`;

describe('code blocks', () => {
  afterEach(() => {
    document.body.innerHTML = '';
    vi.useRealTimers();
  });

  it('highlights each block once, leaves unknown languages plain', () => {
    document.body.innerHTML =
      block('c1', 'python', 'def f():\n    return 1') + block('c2', 'nosuchlang', 'x');
    expect(highlightCodeBlocks(document)).toBe(2);
    const first = document.getElementById('c1')!;
    expect(first.querySelector('.hljs-keyword')?.textContent).toBe('def');
    expect(first.getAttribute('data-highlit')).toBe('true');
    expect(document.getElementById('c2')!.innerHTML).toBe('x');
    const before = first.innerHTML;
    document.body.insertAdjacentHTML('beforeend', block('c3', 'js', 'let a = 1'));
    expect(highlightCodeBlocks(document)).toBe(1);
    expect(first.innerHTML).toBe(before);
  });

  it('copies the named code, shows "已复制" for 2000 ms, and reports a refused clipboard', async () => {
    vi.useFakeTimers();
    document.body.innerHTML = block('c1', 'js', 'let a = 1;');
    const label = document.querySelector('.copy-btn span')!;
    const writeText = vi.fn(async () => {});
    const onFailure = vi.fn();
    expect(await copyFromClick(label, { writeText, onFailure })).toBe(true);
    expect(writeText).toHaveBeenCalledWith('let a = 1;');
    expect(label.textContent).toBe('已复制');
    await copyFromClick(label, { writeText, onFailure });
    vi.advanceTimersByTime(1999);
    expect(label.textContent).toBe('已复制');
    vi.advanceTimersByTime(1);
    expect(label.textContent).toBe('复制代码');

    const refused = vi.fn(async () => Promise.reject(new Error('denied')));
    expect(await copyFromClick(label, { writeText: refused, onFailure })).toBe(false);
    expect(onFailure).toHaveBeenCalledTimes(1);
    expect(label.textContent).toBe('复制代码');
    expect(await copyFromClick(document.body, { writeText, onFailure })).toBe(false);
  });
});

describe('scroll position after new messages', () => {
  it.each([
    { name: 'a long last message shows its beginning', h: 3000, c: 500, last: 1200, top: 1760 },
    { name: 'a short last message sits at the bottom', h: 3000, c: 500, last: 50, top: 2500 },
    { name: 'content shorter than the area stays at the top', h: 300, c: 500, last: 100, top: 0 },
  ])('$name', ({ h, c, last, top }) => {
    expect(scrollTarget(h, c, last)).toBe(top);
  });
});
