import { screen, waitFor } from '@testing-library/react';
import userEvent from '@testing-library/user-event';
import { afterEach, beforeEach, describe, expect, it, vi } from 'vitest';
import { renderWithProviders } from '../../test/renderWithProviders';
import type { MessageRecord } from '../chatSlice';
import { chatPreload } from '../testing/chatState';
import { deferred } from '../../test/deferred';
import { fakeWrapperService } from '../../test/fakeService';
import MessageList from './MessageList';

let service: ReturnType<typeof fakeWrapperService> | undefined;
beforeEach(() => {
  vi.spyOn(console, 'error').mockImplementation(() => {});
});
afterEach(() => {
  service?.restore();
  service = undefined;
  vi.restoreAllMocks();
});

const answer = (message_id: string, extra: Partial<MessageRecord> = {}): MessageRecord => ({
  role: 'assistant',
  message_html: `<p>answer ${message_id}</p>`,
  message_id,
  is_collapse: false,
  reasoning_content: '',
  ...extra,
});

describe('message list', () => {
  it('collapses at once and expands again when the service refuses', async () => {
    const held = deferred<unknown>();
    service = fakeWrapperService(() => held.promise);
    renderWithProviders(<MessageList />, {
      preloadedState: chatPreload({ activeChatId: 1, messages: [answer('m1')] }),
    });
    const bar = screen.getByRole('button', { name: '点击折叠消息' });
    expect(bar).toHaveAttribute('aria-expanded', 'true');
    await userEvent.setup().click(bar);
    expect(screen.getByText('消息已折叠。')).toBeInTheDocument();
    expect(screen.queryByText('answer m1')).toBeNull();
    expect(service.calls[0].body).toEqual({ message_id: 'm1', is_collapse: true });
    held.resolve({ Status: 403 });
    await screen.findByText('answer m1');
    expect(console.error).toHaveBeenCalledWith('折叠消息失败:', '更新折叠状态失败');
  });

  it('opens reasoning on request, shows it as text, and skips reasoning of white space', async () => {
    renderWithProviders(<MessageList />, {
      preloadedState: chatPreload({
        activeChatId: 1,
        messages: [
          answer('a', { reasoning_content: 'think <img src=x onerror=alert(1)>' }),
          answer('b', { reasoning_content: '  \n ' }),
        ],
      }),
    });
    const headers = screen.getAllByText('已进行深度推理');
    expect(headers).toHaveLength(1);
    expect(document.querySelector('.reasoning-text')).toBeNull();
    await userEvent.setup().click(headers[0]);
    const reasoning = document.querySelector('.reasoning-text')!;
    expect(reasoning.textContent).toBe('think <img src=x onerror=alert(1)>');
    expect(reasoning.querySelector('img')).toBeNull();
  });

  it('colours search hits of the open conversation only and highlights the keyword', () => {
    renderWithProviders(<MessageList />, {
      preloadedState: {
        ...chatPreload({
          activeChatId: 1,
          messages: [
            { role: 'user', message_html: 'Hello world', message_id: 'u1' },
            answer('a1'),
            answer('a2'),
          ],
          highlightedMessageIds: { '1': ['u1', 'a2'], '2': ['a1'] },
        }),
        search: { keyword: 'HELLO' },
      },
    });
    const hits = Array.from(document.querySelectorAll('[data-search-hit="true"]'));
    expect(
      hits.map((h) => h.closest('[data-message-id]')?.getAttribute('data-message-id')),
    ).toEqual(['u1', 'a2']);
    expect(document.querySelector('.user-bubble')!.innerHTML).toBe(
      '<span style="background-color: yellow;">Hello</span> world',
    );
  });

  it('draws a record of any role other than "user" as an answer, a search record as a bubble', () => {
    renderWithProviders(<MessageList />, {
      preloadedState: chatPreload({
        messages: [
          { role: 'user', message_html: '<p><strong>搜索：</strong>x</p>', message_id: 'search-1' },
          { role: 'system' as 'assistant', message_html: '<p>s</p>', message_id: 's' },
          answer('c', { is_collapse: 1 }),
        ],
      }),
    });
    expect(document.querySelectorAll('.user-bubble')).toHaveLength(1);
    expect(document.querySelectorAll('.answer')).toHaveLength(2);
    expect(screen.getByText('消息已折叠。')).toBeInTheDocument();
    return waitFor(() => expect(screen.getByText('s')).toBeInTheDocument());
  });
});

/** Stands in for the browser's observer: a test says which elements have come near view. */
class FakeIntersectionObserver {
  static all: FakeIntersectionObserver[] = [];
  readonly watched = new Set<Element>();
  constructor(
    private readonly callback: IntersectionObserverCallback,
    readonly options: IntersectionObserverInit = {},
  ) {
    FakeIntersectionObserver.all.push(this);
  }
  observe(element: Element) {
    this.watched.add(element);
  }
  unobserve(element: Element) {
    this.watched.delete(element);
  }
  disconnect() {
    this.watched.clear();
  }
  static comeNear(elements: Element[], isIntersecting = true) {
    for (const observer of FakeIntersectionObserver.all) {
      const entries = elements
        .filter((e) => observer.watched.has(e))
        .map((target) => ({ target, isIntersecting }) as IntersectionObserverEntry);
      if (entries.length > 0)
        observer.callback(entries, observer as unknown as IntersectionObserver);
    }
  }
}

describe('work on messages near the view', () => {
  beforeEach(() => {
    FakeIntersectionObserver.all = [];
    vi.stubGlobal('IntersectionObserver', FakeIntersectionObserver);
  });
  afterEach(() => vi.unstubAllGlobals());

  const codeAnswer = (id: string) =>
    answer(id, {
      message_html:
        `<div class="code-block"><button class="copy-btn" data-code-id="code-${id}"><span>复制代码</span></button>` +
        `<pre><code id="code-${id}" class="language-python">def f():\n    return 1</code></pre></div>`,
    });
  const body = (id: string) => document.querySelector(`[data-message-id="${id}"] .message-body`)!;
  const code = (id: string) => document.getElementById(`code-${id}`)!;

  it('highlights a far code block only when it comes near, and exactly once', async () => {
    const messages = Array.from({ length: 40 }, (_, i) => codeAnswer(`m${i}`));
    renderWithProviders(<MessageList />, {
      preloadedState: chatPreload({ activeChatId: 1, messages }),
    });
    const [observer] = FakeIntersectionObserver.all;
    expect(FakeIntersectionObserver.all).toHaveLength(1);
    expect(observer.options.root).toBe(screen.getByTestId('message-area'));
    await Promise.resolve();
    expect(code('m0').hasAttribute('data-highlit')).toBe(false);
    expect(code('m39').hasAttribute('data-highlit')).toBe(false);

    FakeIntersectionObserver.comeNear([body('m39'), body('m0')], false);
    expect(code('m0').hasAttribute('data-highlit')).toBe(false);

    FakeIntersectionObserver.comeNear([body('m39')]);
    expect(code('m39').getAttribute('data-highlit')).toBe('true');
    expect(code('m39').querySelector('.hljs-keyword')?.textContent).toBe('def');
    expect(code('m0').hasAttribute('data-highlit')).toBe(false);
    expect(observer.watched.has(body('m39'))).toBe(false);

    // Scrolled up to the first message: now it is highlighted, the other one stays as it was.
    const before = code('m39').innerHTML;
    FakeIntersectionObserver.comeNear([body('m0'), body('m39')]);
    expect(code('m0').querySelector('.hljs-keyword')?.textContent).toBe('def');
    expect(code('m39').innerHTML).toBe(before);
  });

  it('lets the browser skip drawing far rows but never the last ones', () => {
    const messages = Array.from({ length: 40 }, (_, i) => answer(`m${i}`));
    renderWithProviders(<MessageList />, {
      preloadedState: chatPreload({ activeChatId: 1, messages }),
    });
    const rows = Array.from(document.querySelectorAll<HTMLElement>('.message-row'));
    const skippable = rows.map((row) => row.style.getPropertyValue('content-visibility'));
    expect(skippable.slice(0, 10).every((v) => v === 'auto')).toBe(true);
    expect(skippable.slice(-30).every((v) => v === '')).toBe(true);
    expect(rows.every((row) => row.textContent.startsWith('answer'))).toBe(true);
  });
});
