import { act, fireEvent, screen, waitFor } from '@testing-library/react';
import userEvent from '@testing-library/user-event';
import { afterEach, beforeEach, describe, expect, it, vi } from 'vitest';
import { renderWithProviders } from '../../test/renderWithProviders';
import {
  addMessage,
  fillOlderMessages,
  setHighlightedMessageIds,
  setMessages,
  unloadedRecords,
  type MessageRecord,
} from '../chatSlice';
import { setKeyword } from '../../core/searchSlice';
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
  /** `tops`: where each element's top is, in a visible part from 0 to 600 px (default 0). */
  static comeNear(elements: Element[], isIntersecting = true, tops: number[] = []) {
    for (const observer of FakeIntersectionObserver.all) {
      const entries = elements
        .map((target, i) => ({
          target,
          isIntersecting,
          rootBounds: new DOMRect(0, -800, 400, 2200),
          boundingClientRect: new DOMRect(0, tops[i] ?? 0, 400, 100),
        }))
        .filter((entry) => observer.watched.has(entry.target)) as IntersectionObserverEntry[];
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
    await waitFor(() => expect(code('m39').getAttribute('data-highlit')).toBe('true'));
    expect(code('m39').querySelector('.hljs-keyword')?.textContent).toBe('def');
    expect(code('m0').hasAttribute('data-highlit')).toBe(false);
    expect(observer.watched.has(body('m39'))).toBe(false);

    // Scrolled up to the first message: now it is highlighted, the other one stays as it was.
    const before = code('m39').innerHTML;
    FakeIntersectionObserver.comeNear([body('m0'), body('m39')]);
    await waitFor(() => expect(code('m0').querySelector('.hljs-keyword')?.textContent).toBe('def'));
    expect(code('m39').innerHTML).toBe(before);
  });

  it('works on messages that came near together one per task, nearest the middle first', () => {
    const messages = Array.from({ length: 40 }, (_, i) => codeAnswer(`m${i}`));
    const { unmount } = renderWithProviders(<MessageList />, {
      preloadedState: chatPreload({ activeChatId: 1, messages }),
    });
    vi.useFakeTimers({ toFake: ['setTimeout'] });
    try {
      const highlit = () =>
        ['m0', 'm1', 'm2', 'm3', 'm4', 'm39'].filter((id) => code(id).hasAttribute('data-highlit'));
      // m2 spans the middle (300 px), then m1 and m3 by their distance, m0 lies in the margin.
      FakeIntersectionObserver.comeNear(
        [body('m0'), body('m1'), body('m2'), body('m3')],
        true,
        [-700, 100, 250, 420],
      );
      const seen: string[][] = [];
      for (let task = 0; task < 4; task++) {
        seen.push(highlit());
        vi.advanceTimersToNextTimer();
      }
      expect(seen).toEqual([['m2'], ['m1', 'm2'], ['m1', 'm2', 'm3'], ['m0', 'm1', 'm2', 'm3']]);

      // Work on a message gone from the list is dropped.
      FakeIntersectionObserver.comeNear([body('m4'), body('m39')], true, [300, 900]);
      expect(highlit()).toEqual(['m0', 'm1', 'm2', 'm3', 'm4']);
      const stillDue = code('m39');
      unmount();
      vi.runAllTimers();
      expect(stillDue.hasAttribute('data-highlit')).toBe(false);
    } finally {
      vi.useRealTimers();
    }
  });
});

/**
 * A message area 600 px high in which every drawn row is 120 px high and every gap as high as
 * its style says: enough layout for the windowing to work on in a document without layout.
 */
function fakeLayout() {
  const isArea = (element: Element) => element.classList.contains('message-area');
  const contentHeight = (area: Element) => {
    let height = 0;
    for (const child of area.firstElementChild?.children ?? []) {
      height += child.hasAttribute('data-row-key')
        ? 120
        : parseFloat((child as HTMLElement).style.height);
    }
    return height;
  };
  const tops = new WeakMap<Element, number>();
  vi.spyOn(HTMLElement.prototype, 'clientHeight', 'get').mockImplementation(function (
    this: HTMLElement,
  ) {
    return isArea(this) ? 600 : 0;
  });
  vi.spyOn(Element.prototype, 'scrollHeight', 'get').mockImplementation(function (this: Element) {
    return isArea(this) ? contentHeight(this) : 0;
  });
  vi.spyOn(Element.prototype, 'scrollTop', 'get').mockImplementation(function (this: Element) {
    return tops.get(this) ?? 0;
  });
  vi.spyOn(Element.prototype, 'scrollTop', 'set').mockImplementation(function (
    this: Element,
    top: number,
  ) {
    tops.set(this, Math.max(0, Math.min(top, contentHeight(this) - 600)));
  });
  // The list moves up as the area scrolls; everything else stays at the origin.
  vi.spyOn(Element.prototype, 'getBoundingClientRect').mockImplementation(function (this: Element) {
    const parent = this.parentElement;
    const top = parent && isArea(parent) ? -(tops.get(parent) ?? 0) : 0;
    return new DOMRect(0, top, 0, 0);
  });
  const revealed: Element[] = [];
  // Puts the row in the middle of the area, as the browser would.
  Element.prototype.scrollIntoView = function (this: Element) {
    revealed.push(this);
    let top = 0;
    for (let before = this.previousElementSibling; before; before = before.previousElementSibling)
      top += before.hasAttribute('data-row-key')
        ? 120
        : parseFloat((before as HTMLElement).style.height);
    const area = this.closest('.message-area') as HTMLElement;
    area.scrollTop = top + 60 - 300;
  };
  return { revealed };
}

describe('a long conversation', () => {
  afterEach(() => {
    delete (Element.prototype as Partial<Element>).scrollIntoView;
  });

  const many = (count: number, html = (i: number) => `<p>answer m${i}</p>`) =>
    Array.from({ length: count }, (_, i) => answer(`m${i}`, { message_html: html(i) }));
  const drawnIds = () =>
    Array.from(document.querySelectorAll('.message-row')).map((row) =>
      row.getAttribute('data-message-id'),
    );
  const area = () => screen.getByTestId('message-area');
  const scrollTo = (top: number) => {
    area().scrollTop = top;
    fireEvent.scroll(area());
  };

  it('opens at its end, draws only what is near and keeps the rest as space of its height', () => {
    fakeLayout();
    renderWithProviders(<MessageList />, {
      preloadedState: chatPreload({ activeChatId: 1, messages: many(200) }),
    });
    const ids = drawnIds();
    expect(ids.length).toBeLessThan(30);
    expect(ids[ids.length - 1]).toBe('m199');
    expect(ids).not.toContain('m0');
    expect(area().scrollTop).toBe(200 * 120 - 600);
    expect(area().scrollHeight).toBe(200 * 120);
    expect(area().dataset.messages).toBe('200');
  });

  it('opening at the end draws nothing anew after the jump, so the browser lays it out once', () => {
    fakeLayout();
    // Whatever the document holds when the area is scrolled to the end is what gets painted.
    const changes = new MutationObserver(() => {});
    changes.observe(document.body, { childList: true, subtree: true, attributes: true });
    const setter = vi.spyOn(Element.prototype, 'scrollTop', 'set');
    const jump = setter.getMockImplementation()!;
    let jumped = false;
    setter.mockImplementation(function (this: Element, top: number) {
      jump.call(this, top);
      changes.takeRecords();
      jumped = true;
    });
    renderWithProviders(<MessageList />, {
      preloadedState: chatPreload({ activeChatId: 1, messages: many(200) }),
    });
    expect(jumped).toBe(true);
    expect(changes.takeRecords()).toEqual([]);
    changes.disconnect();
    expect(area().scrollTop).toBe(200 * 120 - 600);
    expect(drawnIds()[drawnIds().length - 1]).toBe('m199');
  });

  it('draws the first messages when scrolled to the top, the last one still, and in order', () => {
    fakeLayout();
    renderWithProviders(<MessageList />, {
      preloadedState: chatPreload({ activeChatId: 1, messages: many(200) }),
    });
    act(() => scrollTo(0));
    const ids = drawnIds();
    expect(ids.slice(0, 5)).toEqual(['m0', 'm1', 'm2', 'm3', 'm4']);
    expect(ids[ids.length - 1]).toBe('m199');
    expect(ids).not.toContain('m100');
    expect(area().scrollHeight).toBe(200 * 120);
    // Each answer text once: rows are not drawn twice.
    expect(new Set(ids).size).toBe(ids.length);
  });

  it('keeps a focused message drawn while it is scrolled far away, until it loses the focus', () => {
    fakeLayout();
    renderWithProviders(<MessageList />, {
      preloadedState: chatPreload({ activeChatId: 1, messages: many(200) }),
    });
    const row = document.querySelector<HTMLElement>('[data-message-id="m195"]')!;
    act(() => row.focus());
    act(() => scrollTo(0));
    expect(drawnIds()).toContain('m195');
    expect(document.activeElement).toBe(row);
    act(() => row.blur());
    act(() => scrollTo(120));
    expect(drawnIds()).not.toContain('m195');
  });

  it('keeps the messages a selection runs through drawn', () => {
    fakeLayout();
    renderWithProviders(<MessageList />, {
      preloadedState: chatPreload({ activeChatId: 1, messages: many(200) }),
    });
    act(() => scrollTo(0));
    const range = document.createRange();
    range.setStart(screen.getByText('answer m1').firstChild!, 2);
    range.setEnd(screen.getByText('answer m3').firstChild!, 3);
    act(() => {
      document.getSelection()!.removeAllRanges();
      document.getSelection()!.addRange(range);
      document.dispatchEvent(new Event('selectionchange'));
    });
    act(() => scrollTo(200 * 120));
    expect(drawnIds().slice(0, 3)).toEqual(['m1', 'm2', 'm3']);
    act(() => {
      document.getSelection()!.removeAllRanges();
      document.dispatchEvent(new Event('selectionchange'));
    });
    expect(drawnIds()).not.toContain('m1');
  });

  it('opens at the best search hit of the conversation, once per search', () => {
    const { revealed } = fakeLayout();
    const { store } = renderWithProviders(<MessageList />, {
      preloadedState: chatPreload({
        activeChatId: 1,
        messages: many(200),
        highlightedMessageIds: { '1': ['m7', 'm150'], '2': ['m3'] },
      }),
    });
    expect(
      revealed.map((row) => row.querySelector('.message-row')?.getAttribute('data-message-id')),
    ).toEqual(['m7']);
    expect(
      document.querySelector('[data-message-id="m7"] [data-search-hit="true"]'),
    ).not.toBeNull();
    // A new message in the same conversation shows the end again, not the hit.
    act(() => {
      store.dispatch(addMessage(answer('m200')));
    });
    expect(revealed).toHaveLength(1);
    expect(area().scrollTop).toBe(201 * 120 - 600);
  });

  it('opened from its end, keeps space for older messages and the reader in place when they come', () => {
    fakeLayout();
    const all = many(200);
    const { store } = renderWithProviders(<MessageList />, {
      preloadedState: chatPreload({
        activeChatId: 1,
        messages: [...unloadedRecords(160), ...all.slice(160)],
      }),
    });
    expect(area().scrollHeight).toBe(200 * 120);
    expect(area().scrollTop).toBe(200 * 120 - 600);
    expect(area().dataset.messages).toBe('200');
    expect(drawnIds()[drawnIds().length - 1]).toBe('m199');
    // Scrolled up into the space before the older messages arrive.
    act(() => scrollTo(50 * 120));
    expect(drawnIds()).toEqual(['m199']);
    act(() => {
      store.dispatch(fillOlderMessages({ chat_id: 1, records: all.slice(0, 160) }));
    });
    expect(area().scrollTop).toBe(50 * 120);
    expect(drawnIds()).toContain('m50');
    expect(area().scrollHeight).toBe(200 * 120);
    // Any other change still shows the end.
    act(() => {
      store.dispatch(addMessage(answer('m200')));
    });
    expect(area().scrollTop).toBe(201 * 120 - 600);
  });

  it('shows the failed read at the bottom edge of the older space and reads them again from there', async () => {
    fakeLayout();
    const again = deferred<unknown>();
    service = fakeWrapperService(() => again.promise);
    const all = many(200).map((message, i) => ({ ...message, message_idx: i }));
    const { store } = renderWithProviders(<MessageList />, {
      preloadedState: chatPreload({
        activeChatId: 1,
        messages: [...unloadedRecords(160), ...all.slice(160)],
        olderRead: { chat_id: 1, read: 'r1', status: 'failed' },
      }),
    });
    const failed = screen.getByRole('alert');
    expect(failed).toHaveTextContent('较早的消息加载失败');
    // Its row ends where the first message read on opening begins.
    const row = failed.parentElement!;
    let bottom = parseFloat(row.style.height);
    for (let before = row.previousElementSibling; before; before = before.previousElementSibling)
      bottom += parseFloat((before as HTMLElement).style.height);
    expect(bottom).toBe(160 * 120);
    act(() => scrollTo(150 * 120));

    await userEvent.setup().click(screen.getByRole('button', { name: '重新加载' }));
    expect(service.calls.map((c) => c.body)).toEqual([{ chat_id: 1, before_idx: 160 }]);
    expect(screen.getByRole('status')).toHaveTextContent('正在加载较早的消息');
    expect(screen.queryByRole('alert')).toBeNull();
    await act(async () => {
      again.resolve({ Status: 200, Result: all.slice(0, 160), message_count: 200 });
      await again.promise;
    });
    await waitFor(() => expect(drawnIds()).toContain('m150'));
    expect(screen.queryByTestId('older-messages-notice')).toBeNull();
    expect(area().scrollTop).toBe(150 * 120);
    expect(store.getState().chat.messages).toEqual(all);
  });

  it('opens at a search hit among the older messages once they are read, and only once', () => {
    const { revealed } = fakeLayout();
    const all = many(200);
    const { store } = renderWithProviders(<MessageList />, {
      preloadedState: chatPreload({
        activeChatId: 1,
        messages: [...unloadedRecords(160), ...all.slice(160)],
        highlightedMessageIds: { '1': ['m7'] },
      }),
    });
    expect(revealed).toHaveLength(0);
    act(() => {
      store.dispatch(fillOlderMessages({ chat_id: 1, records: all.slice(0, 160) }));
    });
    const shown = () =>
      revealed.map((row) => row.querySelector('.message-row')?.getAttribute('data-message-id'));
    expect(shown()).toEqual(['m7']);
    // A hit in the newest page is shown at once and not again when the older ones come.
    revealed.length = 0;
    act(() => {
      store.dispatch(setHighlightedMessageIds({ '1': ['m180'] }));
      store.dispatch(setMessages([...unloadedRecords(160), ...all.slice(160)]));
    });
    expect(shown()).toEqual(['m180']);
    act(() => {
      store.dispatch(fillOlderMessages({ chat_id: 1, records: all.slice(0, 160) }));
    });
    expect(shown()).toEqual(['m180']);
  });

  it("brings the find's nearest match into view when none is in view, and only then", () => {
    const { revealed } = fakeLayout();
    const messages = many(200, (i) =>
      i === 12 || i === 40
        ? `<p>the <b>Needle</b> ${i}</p>`
        : i === 197
          ? '<p>needle here</p>'
          : `<p>answer m${i}</p>`,
    );
    const { store } = renderWithProviders(<MessageList />, {
      preloadedState: chatPreload({ activeChatId: 1, messages }),
    });
    act(() => {
      store.dispatch(setKeyword('needle'));
    });
    expect(revealed).toHaveLength(0);
    act(() => scrollTo(100 * 120));
    act(() => {
      store.dispatch(setKeyword('NEEDLE'));
    });
    const shown = revealed.map((row) =>
      row.querySelector('.message-row')?.getAttribute('data-message-id'),
    );
    expect(shown).toEqual(['m40']);
    expect(screen.getByText('Needle', { selector: 'span' })).toBeInTheDocument();
  });
});
