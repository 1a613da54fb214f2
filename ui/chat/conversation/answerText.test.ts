import { describe, expect, it } from 'vitest';
import { answerPlainText } from './answerText';

describe('an answer as plain text', () => {
  it.each([
    {
      case: 'paragraphs stand apart, runs of white space read as one',
      html: '<p>第一段\n  继续</p><p>第二段</p>',
      text: '第一段 继续\n\n第二段',
    },
    {
      case: 'lists keep their markers, nested lists stay in their item',
      html: '<ol><li>一</li><li>二<ul><li>甲</li></ul></li></ol><p>后</p>',
      text: '1. 一\n2. 二\n- 甲\n\n后',
    },
    {
      case: 'code keeps its lines and indentation, without the block header',
      html:
        '<div class="code-block"><div class="code-header"><span class="code-lang">python</span>' +
        '<button type="button" class="copy-btn" data-code-id="c1"><span>复制</span></button></div>' +
        '<pre><code id="c1" class="language-python">def f():\n    return 1\n\n\nf()</code></pre></div>',
      text: 'def f():\n    return 1\n\n\nf()',
    },
    {
      case: 'table rows on lines, cells split by tabs',
      html: '<table><tr><th>a</th><th>b</th></tr><tr><td>1</td><td>2</td></tr></table>',
      text: 'a\tb\n1\t2',
    },
    {
      case: 'TeX and entities as written',
      html: '<p>面积 $\\pi r^2$ &amp; <strong>粗</strong>体<br>下一行</p>',
      text: '面积 $\\pi r^2$ & 粗体\n下一行',
    },
    {
      case: 'scripts and styles are not text',
      html: '<style>p{}</style><p>ok</p><script>x</script>',
      text: 'ok',
    },
    { case: 'empty', html: '', text: '' },
  ])('$case', ({ html, text }) => {
    expect(answerPlainText(html)).toBe(text);
  });
});
