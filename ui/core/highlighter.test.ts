import { afterEach, beforeEach, describe, expect, it, vi } from 'vitest';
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
  ])('$name', ({ html, text, marked }) => {
    container.innerHTML = html;
    highlighter.highlight(text);
    expect(marks()).toEqual(marked);
  });

  it('a shorter word inside a longer marked word is marked again, inside the first mark', () => {
    container.innerHTML = '<p>concat cat</p>';
    highlighter.highlight('cat concat');
    const outer = container.querySelectorAll('p > mark');
    expect([...outer].map((m) => m.textContent)).toEqual(['concat', 'cat']);
    expect(outer[0].querySelector('mark')?.textContent).toBe('cat');
  });

  it('a new keyword replaces the previous marks; only spaces clears them', () => {
    container.innerHTML = '<p>alpha beta</p>';
    highlighter.highlight('alpha');
    highlighter.highlight('beta');
    expect(marks()).toEqual(['beta']);
    highlighter.highlight('  ');
    expect(marks()).toEqual([]);
  });

  it('removing marks restores the text as one node per element', () => {
    container.innerHTML = '<p>ab cab abc</p><p>x</p>';
    highlighter.highlight('ab b');
    expect(marks().length).toBeGreaterThan(3);
    highlighter.clearHighlight();
    expect(container.innerHTML).toBe('<p>ab cab abc</p><p>x</p>');
    expect(container.querySelector('p')!.childNodes).toHaveLength(1);
  });

  it('before init it warns and marks nothing', () => {
    const warn = vi.spyOn(console, 'warn').mockImplementation(() => {});
    const fresh = createHighlighter();
    container.innerHTML = '<p>cat</p>';
    fresh.highlight('cat');
    fresh.clearHighlight();
    expect(warn).toHaveBeenCalledWith('Highlighter 未初始化。请先调用 init 方法传入容器元素。');
    expect(marks()).toEqual([]);
  });

  it('init without a container keeps the current binding', () => {
    container.innerHTML = '<p>cat</p>';
    highlighter.init(null);
    highlighter.highlight('cat');
    expect(marks()).toEqual(['cat']);
  });
});
