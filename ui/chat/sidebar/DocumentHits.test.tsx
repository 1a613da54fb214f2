import { screen, waitFor, within } from '@testing-library/react';
import userEvent from '@testing-library/user-event';
import { afterEach, beforeEach, describe, expect, it, vi } from 'vitest';
import { fakeWrapperService } from '../../test/fakeService';
import { renderWithProviders } from '../../test/renderWithProviders';
import { performSearch } from '../chatOperations';
import { chatPreload, summary } from '../testing/chatState';
import ChatSidebar from './ChatSidebar';

let service: ReturnType<typeof fakeWrapperService> | undefined;
beforeEach(() => {
  vi.spyOn(console, 'error').mockImplementation(() => {});
});
afterEach(() => {
  service?.restore();
  service = undefined;
  vi.restoreAllMocks();
});

const SEARCH_REPLY = {
  Status: 200,
  Result: {
    matches: [{ score: 0.8, metadata: { chat_id: 2, message_id: 21 } }],
    document_matches: [
      { score: 0.6, metadata: { view_id: 31, name: '旅行计划' } },
      { score: 0.95, metadata: { view_id: 32, name: '' } },
      { score: 0.1, metadata: { view_id: 33, name: '噪声' } },
    ],
  },
};

function answer(path: string, body: unknown): unknown {
  if (path.endsWith('/ai/query')) return SEARCH_REPLY;
  if (path.endsWith('/open_view')) {
    const { view_id } = body as { view_id: number };
    return { Status: 200, Document: { view_id, name: '旅行计划', view_content: [] } };
  }
  return { Status: 200 };
}

const hitLines = () =>
  within(screen.getByTestId('document-hits'))
    .getAllByRole('button')
    .map((b) => b.textContent);

describe('document hits in the chat sidebar', () => {
  it('lists the meaningful documents beside the found conversations, best first', async () => {
    service = fakeWrapperService(answer);
    const { store } = renderWithProviders(<ChatSidebar />, {
      preloadedState: chatPreload({
        chatHistory: [summary(1, { chat_title: '无关' }), summary(2, { chat_title: '杭州' })],
      }),
    });
    expect(screen.queryByTestId('document-hits')).toBeNull();

    await store.dispatch(performSearch('旅行'));
    await waitFor(() => expect(hitLines()).toEqual(['文档页面 32', '文档旅行计划']));
    const shownChats = Array.from(document.querySelectorAll('[data-list-type="private"]'));
    expect(shownChats.map((r) => r.getAttribute('title'))).toEqual(['杭州']);

    // An empty search clears both lists.
    await store.dispatch(performSearch(''));
    await waitFor(() => expect(screen.queryByTestId('document-hits')).toBeNull());
    expect(store.getState().chat.searchResults).toEqual([]);
  });

  it('a failed search leaves no hits from the search before', async () => {
    service = fakeWrapperService(answer);
    const { store } = renderWithProviders(<ChatSidebar />, { preloadedState: chatPreload({}) });
    await store.dispatch(performSearch('旅行'));
    await screen.findByTestId('document-hits');
    service.restore();
    service = fakeWrapperService(() => ({ Status: 500, Message: '服务出错' }));
    await store.dispatch(performSearch('旅行'));
    await waitFor(() => expect(screen.queryByTestId('document-hits')).toBeNull());
  });

  it('a click opens the document in its tab in the notes section', async () => {
    service = fakeWrapperService(answer);
    const { store } = renderWithProviders(<ChatSidebar />, {
      preloadedState: chatPreload({
        documentHits: [{ view_id: 31, name: '旅行计划', score: 0.6 }],
      }),
    });
    await userEvent.setup().click(screen.getByTitle('在笔记中打开「旅行计划」'));
    await waitFor(() => expect(store.getState().ui.activeViewId).toBe(31));
    const { ui } = store.getState();
    expect(ui.activeSection).toBe('notes');
    expect(ui.openTabs).toEqual([
      expect.objectContaining({ id: 31, type: 'notes', title: '旅行计划' }),
    ]);
    expect(service.to('/open_view').map((c) => c.body)).toEqual([{ view_id: 31 }]);
  });
});
