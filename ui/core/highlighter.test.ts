import { afterEach, beforeEach, describe, expect, it, vi } from 'vitest';
import Mark from 'mark.js';
import { createHighlighter, type Highlighter } from './highlighter';

let container: HTMLDivElement;
let highlighter: Highlighter;

beforeEach(() => {
  container = document.createElement('div');
  document.body.appendChild(container);
  highlighter = createHighlighter();
  highlighter.init(container);
});
afterEach(() => {
  container.remove();
  vi.restoreAllMocks();
});

const marks = () =>
  [...container.querySelectorAll('mark')].map((m) => {
    expect(m.className).toBe('highlight');
    expect(m.hasAttribute('data-markjs')).toBe(true);
    return m.textContent;
  });

describe('marking', () => {
  it.each([
    {
      name: 'two words, every occurrence, inside words, any case',
      html: '<p>Concatenate the DOG and the cat; hotdogs.</p>',
      text: 'cat dog',
      marked: ['cat', 'DOG', 'cat', 'dog'],
    },
    {
      name: 'a word without accents marks its accented forms',
      html: '<p>Résumé, RÉSUMÉ and resume; Łódź and lodz</p>',
      text: 'resume lodz',
      marked: ['Résumé', 'RÉSUMÉ', 'resume', 'Łódź', 'lodz'],
    },
    {
      name: 'characters of regular expressions are literal',
      html: '<p>a.b axb (x) x+y xxy</p>',
      text: 'a.b (x) x+y',
      marked: ['a.b', '(x)', 'x+y'],
    },
    {
      name: 'repeated and empty pieces are dropped',
      html: '<p>one two</p>',
      text: '  one  one ',
      marked: ['one'],
    },
    {
      name: 'a white-space run inside a word matches any white-space run',
      html: '<p>new   york</p>',
      text: 'new\tyork',
      marked: ['new   york'],
    },
    {
      name: 'a match never spans two elements',
      html: '<p><b>ca</b>t</p>',
      text: 'cat',
      marked: [],
    },
    {
      name: 'script and style contents are skipped',
      html: '<style>.cat{}</style><script>var cat</script><p>cat</p>',
      text: 'cat',
      marked: ['cat'],
    },
    {
      name: 'editable areas and everything inside them are left alone',
      html: '<div contenteditable="true"><p>cat <b>cat</b></p></div><p>cat</p>',
      text: 'cat',
      marked: ['cat'],
    },
    {
      name: 'only spaces marks nothing',
      html: '<p>a b c</p>',
      text: '   ',
      marked: [],
    },
  ])('$name', async ({ html, text, marked }) => {
    container.innerHTML = html;
    highlighter.highlight(text);
    await highlighter.settled();
    expect(marks()).toEqual(marked);
  });

  it('a shorter word inside a longer marked word is marked again, inside the first mark', async () => {
    container.innerHTML = '<p>concat cat</p>';
    highlighter.highlight('cat concat');
    await highlighter.settled();
    const outer = container.querySelectorAll('p > mark');
    expect([...outer].map((m) => m.textContent)).toEqual(['concat', 'cat']);
    expect(outer[0].querySelector('mark')?.textContent).toBe('cat');
  });

  it('a new keyword replaces the previous marks; only spaces clears them', async () => {
    container.innerHTML = '<p>alpha beta</p>';
    highlighter.highlight('alpha');
    await highlighter.settled();
    highlighter.highlight('beta');
    expect(marks()).toEqual(['beta']);
    highlighter.highlight('  ');
    expect(marks()).toEqual([]);
  });

  it('removing marks restores the text as one node per element', async () => {
    container.innerHTML = '<p>ab cab abc</p><p>x</p>';
    highlighter.highlight('ab b');
    await highlighter.settled();
    expect(marks().length).toBeGreaterThan(3);
    highlighter.clearHighlight();
    expect(container.innerHTML).toBe('<p>ab cab abc</p><p>x</p>');
    expect(container.querySelector('p')!.childNodes).toHaveLength(1);
  });

  it('before init it warns and marks nothing', async () => {
    const warn = vi.spyOn(console, 'warn').mockImplementation(() => {});
    const fresh = createHighlighter();
    container.innerHTML = '<p>cat</p>';
    fresh.highlight('cat');
    fresh.clearHighlight();
    await fresh.settled();
    expect(warn).toHaveBeenCalledWith('Highlighter 未初始化。请先调用 init 方法传入容器元素。');
    expect(marks()).toEqual([]);
  });

  it('init without a container keeps the current binding', async () => {
    container.innerHTML = '<p>cat</p>';
    highlighter.init(null);
    highlighter.highlight('cat');
    await highlighter.settled();
    expect(marks()).toEqual(['cat']);
  });
});

describe('loading the marking library on first use', () => {
  // One fetch shared by every caller, as the real loader shares it.
  function deferredLoad() {
    let resolve!: (value: typeof Mark) => void;
    const library = new Promise<typeof Mark>((res) => (resolve = res));
    return { load: vi.fn(() => library), resolve: () => resolve(Mark) };
  }

  it('is fetched at the first search only; later searches mark at once', async () => {
    const load = vi.fn(() => Promise.resolve(Mark));
    const lazy = createHighlighter(load);
    lazy.init(container);
    container.innerHTML = '<p>cat dog</p>';
    expect(load).not.toHaveBeenCalled();
    lazy.highlight('cat');
    expect(marks()).toEqual([]);
    await lazy.settled();
    expect(marks()).toEqual(['cat']);
    lazy.highlight('dog');
    expect(marks()).toEqual(['dog']);
    expect(load).toHaveBeenCalledTimes(1);
  });

  it.each([
    { name: 'a clear', then: (h: Highlighter) => h.clearHighlight(), marked: [] },
    { name: 'a newer search', then: (h: Highlighter) => h.highlight('dog'), marked: ['dog'] },
  ])('$name made while the library is on its way wins', async ({ then, marked }) => {
    const { load, resolve } = deferredLoad();
    const lazy = createHighlighter(load);
    lazy.init(container);
    container.innerHTML = '<p>cat dog</p>';
    lazy.highlight('cat');
    const first = lazy.settled();
    then(lazy);
    resolve();
    await first;
    await lazy.settled();
    expect(marks()).toEqual(marked);
  });

  it('a library that cannot be fetched is reported, and the next search tries again', async () => {
    const error = vi.spyOn(console, 'error').mockImplementation(() => {});
    const load = vi
      .fn<() => Promise<typeof Mark>>()
      .mockRejectedValueOnce(new Error('offline'))
      .mockResolvedValue(Mark);
    const lazy = createHighlighter(load);
    lazy.init(container);
    container.innerHTML = '<p>cat</p>';
    lazy.highlight('cat');
    await lazy.settled();
    expect(marks()).toEqual([]);
    expect(error).toHaveBeenCalledWith('搜索高亮无法加载:', expect.any(Error));
    lazy.highlight('cat');
    await lazy.settled();
    expect(marks()).toEqual(['cat']);
  });

  it('binding the container again still clears the marks made before', async () => {
    container.innerHTML = '<p>cat</p>';
    highlighter.highlight('cat');
    await highlighter.settled();
    highlighter.init(container);
    highlighter.clearHighlight();
    expect(marks()).toEqual([]);
    expect(container.innerHTML).toBe('<p>cat</p>');
  });
});
