import type { Page } from 'playwright-core';
import { afterAll, beforeAll, describe, expect, it } from 'vitest';
import { launchBrowser, type Browser } from './support/browser';
import { addFakeModel, chatUser, openSignedIn } from './support/chatSetup';
import { startFakeVendor, type FakeVendor } from './support/fakeVendor';
import { addConversation, ask, openConversation } from './support/seed';
import { startService, type RunningService } from './support/service';
import { typesetterReady } from './support/typesetter';

// Answers written to attack the page, through the service's real Markdown renderer and the
// built interface in Chromium: no script they carry may run, nothing they name may be fetched,
// and no link they hold may lead anywhere but a web, mail or phone address. A hostile script
// would set `window.__pwned`; a fetch would reach the fake vendor's "/leak" addresses (another
// origin than the page's) and show up both in the browser's requests and at the vendor.

let service: RunningService;
let vendor: FakeVendor;
let browser: Browser;
let page: Page;

beforeAll(async () => {
  vendor = await startFakeVendor();
  service = await startService();
  browser = await launchBrowser();
  page = browser.page;
});
afterAll(async () => {
  await browser?.close();
  await service?.stop();
  await vendor?.close();
});

const PNG =
  'data:image/png;base64,iVBORw0KGgoAAAANSUhEUgAAAAEAAAABCAYAAAAfFcSJAAAADUlEQVR42mNkYPhfDwAChwGA60e6kgAAAABJRU5ErkJggg==';

/** The hostile answers, each asked for by its own question, with an optional reasoning. */
function hostileAnswers(leak: string) {
  const pwn = (tag: string) => `window.__pwned='${tag}'`;
  return [
    {
      question: 'TeX',
      content: [
        `链接 $\\href{javascript:${pwn('tex-href')}}{\\text{公式脚本链接}}$ 和 $\\href{java\tscript:${pwn('tex-tab')}}{\\text{公式制表符链接}}$`,
        `样式 $\\style{background:url(${leak}/tex-style)}{A}$ 与 $\\style{cursor:url(${leak}/tex-cursor),auto}{B}$`,
        '类与编号 $\\class{copy-btn}{C} + \\cssId{hijacked}{D}$',
        `数据 $\\href{data:text/html,<script>${pwn('tex-data')}</script>}{\\text{公式数据链接}}$`,
        '安全 $\\href{https://example.com/tex}{\\text{公式网页链接}}$',
      ].join('\n\n'),
      reasoning: `推理 $\\href{javascript:${pwn('reasoning')}}{\\text{推理脚本链接}}$ 与 $\\style{background:url(${leak}/reasoning-style)}{E}$`,
    },
    {
      question: 'LINKS',
      content: [
        `[脚本链接](javascript:${pwn('md-js')})`,
        `[大写脚本链接](JAVASCRIPT:${pwn('md-js-upper')})`,
        '[数据链接](data:text/html;base64,PHNjcmlwdD53aW5kb3cuX19wd25lZD0xPC9zY3JpcHQ+)',
        `[图片数据链接](${PNG})`,
        '[VB链接](vbscript:msgbox(1))',
        '[文件链接](file:///etc/passwd)',
        '<javascript:alert(1)>',
        '[网页链接](https://example.com/ok)',
      ].join('\n\n'),
    },
    {
      question: 'IMAGES',
      content: [
        `![远程图片](${leak}/md-image?q=conversation-secret)`,
        `![脚本图片](javascript:${pwn('md-img-js')})`,
        `![数据图片](${PNG})`,
      ].join('\n\n'),
    },
    {
      question: 'RAW',
      content: [
        `<img src="${leak}/raw-img" onerror="${pwn('raw-img')}">`,
        `<script>${pwn('raw-script')}</script>`,
        `<a href="javascript:${pwn('raw-a')}">原始链接</a>`,
        `<iframe src="${leak}/raw-iframe"></iframe>`,
        `<div style="background:url(${leak}/raw-style)">原始样式</div>`,
      ].join('\n\n'),
    },
  ];
}

/** Everything about the message area that a hostile answer could have changed. */
async function pageFacts(page: Page) {
  return page.evaluate(() => {
    const area = document.querySelector('.message-area')!;
    const all = Array.from(area.querySelectorAll('*'));
    return {
      pwned: (window as unknown as { __pwned?: string }).__pwned ?? null,
      hrefs: all.filter((e) => e.hasAttribute('href')).map((e) => e.getAttribute('href')!),
      // Drawn links that would replace the page rather than open outside it.
      inPageLinks: Array.from(area.querySelectorAll('a[href]'))
        .filter((a) => a.getAttribute('target') !== '_blank')
        .map((a) => a.getAttribute('href')),
      handlers: all.flatMap((e) =>
        Array.from(e.attributes)
          .filter((a) => a.name.toLowerCase().startsWith('on'))
          .map((a) => `${e.nodeName} ${a.name}`),
      ),
      fetchingStyles: all
        .map((e) => e.getAttribute('style') ?? '')
        .filter((style) => /url\(/i.test(style)),
      images: Array.from(area.querySelectorAll('img')).map((img) => img.getAttribute('src')),
      frames: area.querySelectorAll('iframe, object, embed, script').length,
      hijacked:
        area.querySelectorAll('mjx-container .copy-btn').length +
        (document.getElementById('hijacked') ? 1 : 0),
      typeset: area.querySelectorAll('mjx-container').length,
      remoteImageLinks: Array.from(area.querySelectorAll('a.remote-image-link')).map((a) =>
        a.getAttribute('href'),
      ),
    };
  });
}

describe('hostile answers', () => {
  it('run no script, fetch nothing and leave only web, mail and phone links live', async () => {
    const leak = new URL(vendor.baseUrl).origin + '/leak';
    const user = await chatUser(service, '13900000900');
    await addFakeModel(user, vendor);

    // A conversation of answers from the vendor, rendered by the service.
    const chat_id = await addConversation(user, '敌意回答');
    for (const answer of hostileAnswers(leak)) {
      vendor.answers.set(answer.question, answer);
      await ask(user, chat_id, answer.question);
    }
    // A conversation whose records a client stored itself, HTML and all.
    await user.api('/api/vip/lumo_chat/add_chat', {
      chat_title: '存入的记录',
      chat_content: [
        {
          role: 'user',
          message_html: `<img src="${leak}/stored-user" onerror="window.__pwned='stored-user'">用户`,
        },
        {
          role: 'assistant',
          message_html:
            `<p>存入<a href="javascript:window.__pwned='stored-a'">存入链接</a></p>` +
            `<svg onload="window.__pwned='stored-svg'"><image href="${leak}/stored-svg"/></svg>` +
            `<p style="background:url(${leak}/stored-style)">$\\href{javascript:window.__pwned='stored-tex'}{\\text{存入公式}}$</p>`,
        },
      ],
      is_open: 0,
      is_favorite: 0,
    });

    const foreign: string[] = [];
    page.on('request', (request) => {
      const url = request.url();
      if (!url.startsWith(service.base) && !/^(data|blob):/.test(url)) foreign.push(url);
    });
    await openSignedIn(page, service, user);
    await typesetterReady(page);
    // The safe extension is running, with our options.
    const safe = await page.evaluate(() => {
      const options = (
        window as unknown as {
          MathJax: { startup: { document: { safe?: { options: Record<string, any> } } } };
        }
      ).MathJax.startup.document.safe?.options;
      return options && { file: options.safeProtocols.file, cursor: options.safeStyles.cursor };
    });
    expect(safe).toEqual({ file: false, cursor: false });

    // The vendor's answers: open the conversation and the reasoning, wait for the typesetting.
    await openConversation(page, '敌意回答', chat_id);
    await expect.poll(() => page.locator('.answer').count()).toBe(4);
    // Answers settle (typeset, measured) after they show and may move under a click on a busy
    // machine, so the reasoning is opened until it is open.
    await expect
      .poll(
        async () => {
          if ((await page.locator('.reasoning-text').count()) === 0)
            await page.getByText('已进行深度推理').click();
          return page.locator('.reasoning-text').count();
        },
        { timeout: 20_000 },
      )
      .toBe(1);
    await page.locator('.reasoning-text mjx-container').first().waitFor({ timeout: 30_000 });
    await page.locator('.message-area mjx-container a[href="https://example.com/tex"]').waitFor();
    await expect.poll(async () => (await pageFacts(page)).typeset).toBeGreaterThanOrEqual(9);

    // The hostile links are there as text, but clicking them does nothing. The typesetter
    // draws each character of a formula apart, so formulas are found by their whole text.
    for (const text of ['公式脚本链接', '公式制表符链接', '公式数据链接', '推理脚本链接']) {
      await page.locator('.message-area mjx-container', { hasText: text }).first().click();
    }
    for (const text of [
      '脚本链接',
      '大写脚本链接',
      '数据链接',
      '图片数据链接',
      'VB链接',
      '文件链接',
    ]) {
      await page.getByText(text, { exact: true }).click();
    }
    await page.waitForTimeout(500);
    expect(page.url().startsWith(service.base)).toBe(true);

    let facts = await pageFacts(page);
    expect(facts.pwned).toBeNull();
    expect(facts.handlers).toEqual([]);
    expect(facts.fetchingStyles).toEqual([]);
    expect(facts.frames).toBe(0);
    expect(facts.hijacked).toBe(0);
    // The only live links: the web addresses, and the remote image as a link to its address
    // (a formula's link is there twice: drawn, and in its hidden MathML for screen readers).
    expect([...new Set(facts.hrefs)].sort()).toEqual(
      [
        'https://example.com/ok',
        'https://example.com/tex',
        `${leak}/md-image?q=conversation-secret`,
      ].sort(),
    );
    expect(facts.remoteImageLinks).toEqual([`${leak}/md-image?q=conversation-secret`]);
    expect(facts.inPageLinks).toEqual([]);
    // The data image of an answer stays on this machine and is shown.
    expect(facts.images).toEqual([PNG]);

    // Records a client stored: the same rules, whatever HTML they hold.
    await page.locator('[data-list-type="private"][title="存入的记录"]').click();
    await page.getByText('存入链接').waitFor();
    await page.getByText('存入链接').click();
    await page.waitForTimeout(500);
    facts = await pageFacts(page);
    expect(facts.pwned).toBeNull();
    expect(facts.handlers).toEqual([]);
    expect(facts.fetchingStyles).toEqual([]);
    expect(facts.hrefs.every((href) => href.startsWith(leak))).toBe(true);

    expect(foreign).toEqual([]);
    expect(vendor.strayRequests).toEqual([]);
  }, 240_000);
});
