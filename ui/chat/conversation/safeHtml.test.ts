import { describe, expect, it } from 'vitest';
import { disarmBuiltContent, REMOTE_IMAGE_CLASS, safeFragment } from './safeHtml';
import { isLiveLinkUrl, isLocalImageUrl, schemeOf } from './safeUrl';

describe('link and image addresses', () => {
  it.each([
    ['https://example.com/a?b=1', 'https', true, false],
    ['HTTP://example.com', 'http', true, false],
    ['mailto:a@example.com', 'mailto', true, false],
    ['tel:+861234', 'tel', true, false],
    ['#fn-1', null, true, false],
    ['/relative/path', null, true, false],
    ['javascript:alert(1)', 'javascript', false, false],
    ['  JavaScript:alert(1)', 'javascript', false, false],
    ['java\tscript:alert(1)', 'javascript', false, false],
    ['java\nscript:alert(1)', 'javascript', false, false],
    ['\u0001javascript:alert(1)', 'javascript', false, false],
    ['vbscript:msgbox(1)', 'vbscript', false, false],
    ['data:text/html;base64,PHNjcmlwdD4=', 'data', false, true],
    ['data:image/png;base64,iVBORw0KGgo=', 'data', false, true],
    ['blob:http://localhost/abc', 'blob', false, true],
    ['file:///etc/passwd', 'file', false, false],
    ['tessaro-ext:open', 'tessaro-ext', false, false],
    ['', null, false, false],
    ['   ', null, false, false],
  ])('%j: scheme %s, live link %s, loads as image %s', (address, scheme, live, local) => {
    expect(schemeOf(address)).toBe(scheme);
    expect(isLiveLinkUrl(address)).toBe(live);
    expect(isLocalImageUrl(address)).toBe(local);
  });
});

function clean(html: string): HTMLDivElement {
  const box = document.createElement('div');
  box.append(safeFragment(html));
  return box;
}

const PNG =
  'data:image/png;base64,iVBORw0KGgoAAAANSUhEUgAAAAEAAAABCAYAAAAfFcSJAAAADUlEQVR42mNkYPhfDwAChwGA60e6kgAAAABJRU5ErkJggg==';

describe('message HTML cleaning', () => {
  it.each([
    { name: 'script element', html: '<p>a</p><script>window.x=1</script>', gone: 'script' },
    { name: 'event handler', html: '<img src="x" onerror="window.x=1">', gone: '[onerror]' },
    { name: 'event handler on text', html: '<p onclick="window.x=1">a</p>', gone: '[onclick]' },
    { name: 'iframe', html: '<iframe src="https://evil.example"></iframe>', gone: 'iframe' },
    { name: 'object', html: '<object data="https://evil.example/x.swf"></object>', gone: 'object' },
    {
      name: 'style sheet',
      html: '<style>p{background:url(https://e.example)}</style>',
      gone: 'style',
    },
    { name: 'svg', html: '<svg><image href="https://evil.example/i.png"/></svg>', gone: 'svg' },
    {
      name: 'form',
      html: '<form action="https://e.example"><button>go</button></form>',
      gone: 'form',
    },
    { name: 'base', html: '<base href="https://evil.example/">', gone: 'base' },
    {
      name: 'meta refresh',
      html: '<meta http-equiv="refresh" content="0;url=https://e.example">',
      gone: 'meta',
    },
    {
      name: 'video',
      html: '<video src="https://e.example/v.mp4" poster="https://e.example/p.png"></video>',
      gone: 'video',
    },
    {
      name: 'srcset',
      html: `<img src="${PNG}" srcset="https://e.example/i.png 2x">`,
      gone: '[srcset]',
    },
    {
      name: 'image input',
      html: '<input type="image" src="https://e.example/i.png">',
      gone: '[src]',
    },
    {
      name: 'table background',
      html: '<table background="https://e.example/b.png"></table>',
      gone: '[background]',
    },
    {
      name: 'style with url()',
      html: '<p style="background:url(https://e.example/q)">a</p>',
      gone: '[style]',
    },
    {
      name: 'style with escaped url',
      html: '<p style="background:u\\72l(https://e.example)">a</p>',
      gone: '[style]',
    },
    {
      name: 'style with image-set',
      html: '<p style="background-image:image-set(\'x\' 1x)">a</p>',
      gone: '[style]',
    },
    { name: 'upper-case script', html: '<SCRIPT>window.x=1</SCRIPT><p>a</p>', gone: 'script' },
    { name: 'MathML', html: '<math><mtext href="javascript:x">a</mtext></math>', gone: 'math' },
    { name: 'text input', html: '<input type="text" value="x">', gone: 'input' },
    { name: 'id shadowing the document', html: '<p id="cookie">a</p>', gone: '[id]' },
    { name: 'name attribute', html: `<img name="getElementById" src="${PNG}">`, gone: '[name]' },
    {
      name: 'template',
      html: '<template><img src="https://e.example/t.png"></template>',
      gone: 'template',
    },
  ])('drops: $name', ({ html, gone }) => {
    expect(clean(html).querySelector(gone)).toBeNull();
  });

  it.each([
    { href: 'javascript:window.x=1', live: false },
    { href: 'JAVASCRIPT:window.x=1', live: false },
    { href: 'java&#9;script:window.x=1', live: false },
    { href: 'vbscript:x', live: false },
    { href: `${PNG}`, live: false },
    { href: 'data:text/html,<script>x</script>', live: false },
    { href: 'file:///home/user/.ssh/id_rsa', live: false },
    { href: '', live: false },
    { href: 'https://example.com/docs', live: true },
    { href: 'mailto:a@example.com', live: true },
    { href: '#fn-1', live: true },
  ])('link to $href: live $live, text kept', ({ href, live }) => {
    const box = clean(`<p><a href="${href}">the text</a></p>`);
    const link = box.querySelector('a');
    expect(box.textContent).toBe('the text');
    expect(link?.hasAttribute('href') ?? false).toBe(live);
  });

  it.each([
    { href: 'https://example.com/docs', target: '_blank' },
    { href: 'mailto:a@example.com', target: '_blank' },
    { href: '#fn-1', target: null },
  ])('a live link to $href opens in a new window: $target', ({ href, target }) => {
    const link = clean(`<a href="${href}">x</a>`).querySelector('a')!;
    expect(link.getAttribute('target')).toBe(target);
    if (target) expect(link.getAttribute('rel')).toBe('noopener noreferrer');
  });

  it('keeps data images (the user attachments), their style, and the service markup', () => {
    const html =
      `<div class="message-attachment"><img class="message-image" src="${PNG}" alt="图片" ` +
      'style="max-width:240px;max-height:240px;border-radius:6px"></div>' +
      '<div class="code-block"><div class="code-header"><span class="code-lang">js</span>' +
      '<button type="button" class="copy-btn" data-code-id="code-1"><span>复制</span></button></div>' +
      '<pre><code id="code-1" class="language-js">let a = 1;</code></pre></div>' +
      '<table><thead><tr><th align="left">h</th></tr></thead><tbody><tr><td>$x^2$</td></tr></tbody></table>' +
      '<ul><li><input type="checkbox" disabled checked> done</li></ul><del>old</del>';
    const box = clean(html);
    const image = box.querySelector('img')!;
    expect(image.getAttribute('src')).toBe(PNG);
    expect(image.getAttribute('style')).toBe('max-width:240px;max-height:240px;border-radius:6px');
    expect(box.querySelector('.copy-btn')!.getAttribute('data-code-id')).toBe('code-1');
    expect(box.querySelector('code')!.id).toBe('code-1');
    expect(box.querySelector('code')!.className).toBe('language-js');
    expect(box.querySelector('th')!.getAttribute('align')).toBe('left');
    expect(box.querySelector('td')!.textContent).toBe('$x^2$');
    expect(box.querySelector('input[type="checkbox"]')).not.toBeNull();
    expect(box.querySelector('del')!.textContent).toBe('old');
  });

  it.each([
    {
      name: 'a remote image becomes a link to its address',
      html: '<img src="https://evil.example/leak?q=secret" alt="chart">',
      link: 'https://evil.example/leak?q=secret',
      text: '图片：chart',
    },
    {
      name: 'a remote image without text shows its address',
      html: '<img src="http://evil.example/p.png">',
      link: 'http://evil.example/p.png',
      text: '图片：http://evil.example/p.png',
    },
    {
      name: 'a javascript image is only its text',
      html: '<img src="javascript:window.x=1" alt="x">',
      link: null,
      text: '图片：x',
    },
  ])('$name, loading nothing', ({ html, link, text }) => {
    const fragment = safeFragment(`<p>${html}</p>`);
    // Still detached: nothing under it may ask for an address.
    expect(fragment.querySelector('img')).toBeNull();
    const box = document.createElement('div');
    box.append(fragment);
    const standIn = box.querySelector(`.${REMOTE_IMAGE_CLASS}`);
    expect(standIn?.getAttribute('href') ?? null).toBe(link);
    expect(box.textContent).toBe(text);
  });

  it('replaces unknown elements by what they hold, cleaned too', () => {
    const box = clean(
      '<custom-box onclick="window.x=1"><b>kept</b><font color="red"><i>too</i></font>' +
        '<iframe src="https://e.example"></iframe></custom-box><p>a<!-- c -->b</p>',
    );
    expect(box.innerHTML).toBe('<b>kept</b><i>too</i><p>ab</p>');
  });

  it('raw text that looks like markup stays text', () => {
    const box = clean('<p>&lt;img src=x onerror="window.x=1"&gt;</p>');
    expect(box.querySelector('img')).toBeNull();
    expect(box.textContent).toBe('<img src=x onerror="window.x=1">');
  });
});

describe('links and styles built after cleaning', () => {
  it('removes addresses that may not stay live, from HTML and MathML alike, and fetching styles', () => {
    const box = document.createElement('div');
    box.innerHTML =
      '<mjx-container><a href="java\tscript:window.x=1">a</a><a href="https://example.com">b</a>' +
      '<math><mi href="javascript:window.x=1">c</mi></math>' +
      '<mjx-mrow style="cursor: url(&quot;https://e.example/c&quot;), auto;">d</mjx-mrow>' +
      '<mjx-mrow style="padding: 1px;">e</mjx-mrow></mjx-container>';
    disarmBuiltContent(box);
    const hrefs = Array.from(box.querySelectorAll('[href]')).map((e) => e.getAttribute('href'));
    expect(hrefs).toEqual(['https://example.com']);
    expect(box.querySelector('a[href]')!.getAttribute('target')).toBe('_blank');
    expect(box.textContent).toBe('abcde');
    const styles = Array.from(box.querySelectorAll('[style]')).map((e) => e.getAttribute('style'));
    expect(styles).toEqual(['padding: 1px;']);
  });
});
