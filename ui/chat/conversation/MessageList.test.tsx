import { screen, waitFor } from '@testing-library/react';
import userEvent from '@testing-library/user-event';
import { afterEach, beforeEach, describe, expect, it, vi } from 'vitest';
import { renderWithProviders } from '../../test/renderWithProviders';
import type { MessageRecord } from '../chatSlice';
import { chatPreload } from '../testing/chatState';
import { deferred, fakeChatService } from '../testing/fakeChatService';
import MessageList from './MessageList';

let service: ReturnType<typeof fakeChatService> | undefined;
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
    service = fakeChatService(() => held.promise);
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
