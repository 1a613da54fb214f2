import { act, fireEvent, screen, waitFor, within } from '@testing-library/react';
import userEvent from '@testing-library/user-event';
import toast from 'react-hot-toast';
import { afterEach, beforeEach, describe, expect, it, vi } from 'vitest';
import { renderWithProviders } from '../../test/renderWithProviders';
import { summary, chatPreload } from '../testing/chatState';
import { fakeWrapperService } from '../../test/fakeService';
import ChatSidebar from './ChatSidebar';
import DeleteConfirm from './DeleteConfirm';
import RenameDialog from './RenameDialog';

let service: ReturnType<typeof fakeWrapperService> | undefined;
beforeEach(() => {
  vi.spyOn(console, 'error').mockImplementation(() => {});
});
afterEach(() => {
  service?.restore();
  service = undefined;
  vi.restoreAllMocks();
});

const rows = (listType = 'private') =>
  Array.from(document.querySelectorAll(`[data-list-type="${listType}"]`));
const titles = (listType = 'private') => rows(listType).map((r) => r.getAttribute('title'));

function renderSidebar(preloaded: ReturnType<typeof chatPreload>) {
  return renderWithProviders(
    <>
      <ChatSidebar />
      <DeleteConfirm />
      <RenameDialog />
    </>,
    { preloadedState: preloaded },
  );
}

describe('chat sidebar', () => {
  it('filters by title, case-insensitively, only once the text has settled', async () => {
    renderSidebar(
      chatPreload({
        chatHistory: [
          summary(1, { chat_title: 'Rust 入门' }),
          summary(2, { chat_title: '晚饭' }),
          summary(3, { chat_title: 'trusty' }),
        ],
        favorites: [summary(2, { chat_title: '晚饭', is_favorite: 1 })],
      }),
    );
    fireEvent.change(screen.getByPlaceholderText('搜索对话...'), { target: { value: 'RUST' } });
    expect(titles()).toHaveLength(3);
    await waitFor(() => expect(titles()).toEqual(['Rust 入门', 'trusty']));
    // Only the collapsed favourites would match: the empty state shows.
    fireEvent.change(screen.getByPlaceholderText('搜索对话...'), { target: { value: '晚饭x' } });
    await screen.findByText('没有找到任何对话');
    fireEvent.change(screen.getByPlaceholderText('搜索对话...'), { target: { value: '晚饭' } });
    await waitFor(() => expect(screen.queryByText('没有找到任何对话')).toBeNull());
    expect(titles('favorites')).toEqual([]);
  });

  it('shows 100 rows, then all 130 after "加载更多"', async () => {
    const many = Array.from({ length: 130 }, (_, i) => summary(i + 1));
    renderSidebar(chatPreload({ chatHistory: many }));
    expect(rows()).toHaveLength(100);
    // Text queries: role queries over hundreds of rows are slow in jsdom.
    fireEvent.click(screen.getByText('加载更多'));
    expect(rows()).toHaveLength(130);
    expect(screen.queryByText('加载更多')).toBeNull();
  });

  it("colours the open conversation over its unread mark, and keeps the lists' menus apart", async () => {
    const { store } = renderSidebar(
      chatPreload({
        chatHistory: [summary(1), summary(2), summary(3)],
        favorites: [summary(2, { is_favorite: 1 })],
        activeChatId: 1,
        unreadMessages: { '1': true, '2': true },
      }),
    );
    const user = userEvent.setup();
    await user.click(screen.getByTitle('展开收藏夹'));
    expect(rows().map((r) => r.getAttribute('data-state'))).toEqual(['open', 'unread', 'plain']);

    const historyRow = rows()[1] as HTMLElement;
    await user.click(within(historyRow).getByTitle('菜单'));
    expect(store.getState().chat.activeMenu).toBe('private-2');
    expect(within(historyRow).getByRole('menu')).toBeInTheDocument();
    expect(within(rows('favorites')[0] as HTMLElement).queryByRole('menu')).toBeNull();
    // The menu button's click does not open the conversation.
    expect(store.getState().chat.activeChatId).toBe(1);
    expect(within(historyRow).getByRole('menuitem', { name: '收藏' })).toBeInTheDocument();
    await user.click(within(rows('favorites')[0] as HTMLElement).getByTitle('菜单'));
    expect(store.getState().chat.activeMenu).toBe('favorites-2');
    expect(
      within(rows('favorites')[0] as HTMLElement).getByRole('menuitem', { name: '取消收藏' }),
    ).toBeInTheDocument();
  });

  it('opening a row loads it, adds its tab once and makes the tab active', async () => {
    service = fakeWrapperService(() => ({
      Status: 200,
      Result: [{ role: 'user', message_html: 'x' }],
    }));
    const { store } = renderSidebar(
      chatPreload({
        chatHistory: [summary(1, { model_type: 'qwen' })],
        unreadMessages: { '1': true },
      }),
    );
    const user = userEvent.setup();
    await user.click(rows()[0]);
    await waitFor(() => expect(store.getState().ui.activeViewId).toBe(1));
    await user.click(rows()[0]);
    const { ui, chat } = store.getState();
    expect(ui.openTabs).toEqual([
      { id: 1, title: '对话1', type: 'ai', content: [], model_type: 'qwen' },
    ]);
    expect(chat.activeChatId).toBe(1);
    expect(chat.unreadMessages).toEqual({});
    expect(rows()[0].getAttribute('data-state')).toBe('open');
  });

  it('confirming a deletion closes the tab at once; a refusal keeps the conversation', async () => {
    service = fakeWrapperService(() => ({ Status: 403, Message: '不能删除' }));
    const toastError = vi.spyOn(toast, 'error');
    const { store } = renderSidebar(
      chatPreload({ chatHistory: [summary(1)] }, [
        { id: 1, title: '对话1', type: 'ai', content: [], model_type: 'openai' },
      ]),
    );
    const user = userEvent.setup();
    await user.click(within(rows()[0] as HTMLElement).getByTitle('菜单'));
    await user.click(screen.getByRole('menuitem', { name: '删除' }));
    expect(screen.getByText('您确定要删除该会话吗？此操作无法撤销。')).toBeInTheDocument();
    await user.click(screen.getByRole('button', { name: '确认' }));
    expect(store.getState().ui.openTabs).toEqual([]);
    await waitFor(() => expect(toastError).toHaveBeenCalledWith('不能删除'));
    expect(titles()).toEqual(['对话1']);
    expect(service.calls[0].body).toEqual({ chat_id: 1 });
  });

  it('renames with the text exactly as typed, an empty one included', async () => {
    service = fakeWrapperService(() => ({ Status: 200 }));
    renderSidebar(chatPreload({ chatHistory: [summary(1)] }));
    const user = userEvent.setup();
    await user.click(within(rows()[0] as HTMLElement).getByTitle('菜单'));
    await user.click(screen.getByRole('menuitem', { name: '重命名' }));
    const input = screen.getByPlaceholderText('请输入新的名称');
    expect(input).toHaveValue('对话1');
    await user.clear(input);
    await user.click(screen.getByRole('button', { name: '确认' }));
    expect(screen.queryByPlaceholderText('请输入新的名称')).toBeNull();
    await waitFor(() => expect(service!.calls[0]?.body).toEqual({ chat_id: 1, chat_title: '' }));
  });

  it('grows the limit when scrolled near the bottom', () => {
    renderSidebar(chatPreload({ chatHistory: Array.from({ length: 300 }, (_, i) => summary(i)) }));
    const aside = screen.getByTestId('chat-sidebar');
    Object.defineProperties(aside, {
      scrollHeight: { value: 5000, configurable: true },
      clientHeight: { value: 600, configurable: true },
      scrollTop: { value: 4300, configurable: true, writable: true },
    });
    act(() => {
      fireEvent.scroll(aside);
    });
    expect(rows()).toHaveLength(150);
  });
});
