import toast from 'react-hot-toast';
import { afterEach, beforeEach, describe, expect, it, vi } from 'vitest';
import { makeStore } from '../app/store';
import type { TabEntry } from '../core/uiSlice';
import {
  handleCreateChat,
  handleFavoriteChat,
  loadChatHistory,
  loadFavoriteChats,
  performSearch,
  removeChat,
  renameChatTitle,
  selectChat,
  toggleCollapseMessage,
  updateChatModel,
} from './chatOperations';
import {
  addMessage,
  unloadedCount,
  updateChatTitle,
  type ChatState,
  type ChatSummary,
} from './chatSlice';
import { deferred } from '../test/deferred';
import { fakeWrapperService } from '../test/fakeService';
import { aiTab, chatPreload, storedMessages, summary } from './testing/chatState';

let service: ReturnType<typeof fakeWrapperService>;
let toastError: ReturnType<typeof vi.spyOn>;
let toastSuccess: ReturnType<typeof vi.spyOn>;

beforeEach(() => {
  toastError = vi.spyOn(toast, 'error');
  toastSuccess = vi.spyOn(toast, 'success');
  vi.spyOn(console, 'error').mockImplementation(() => {});
  vi.spyOn(console, 'log').mockImplementation(() => {});
});
afterEach(() => {
  service?.restore();
  vi.restoreAllMocks();
});

const chat = (chat_id: number, extra: Partial<ChatSummary> = {}): ChatSummary =>
  summary(chat_id, { model_name: 'deepseek-chat', model_type: 'deepseek', ...extra });
const tab = aiTab;
const storeWith = (chatState: Partial<ChatState>, openTabs: TabEntry[] = []) =>
  makeStore(chatPreload(chatState, openTabs));

describe('chat/renameChatTitle', () => {
  it('puts the previous title back in both lists and on the tab when the service refuses', async () => {
    const held = deferred<unknown>();
    service = fakeWrapperService(() => held.promise);
    const store = storeWith(
      { chatHistory: [chat(1, { chat_title: '旧' })], favorites: [chat(1, { chat_title: '旧' })] },
      [tab(1, '旧')],
    );
    const renaming = store.dispatch(renameChatTitle({ chat_id: 1, newTitle: '新' }));
    // Something else showed the new title meanwhile; the failure must undo it.
    store.dispatch(updateChatTitle({ chat_id: 1, newTitle: '新' }));
    held.resolve({ Status: 403, Message: '不允许' });
    const outcome = await renaming;
    expect(outcome.meta.requestStatus).toBe('fulfilled');
    const { chat: chatState, ui } = store.getState();
    expect(chatState.chatHistory[0].chat_title).toBe('旧');
    expect(chatState.favorites[0].chat_title).toBe('旧');
    expect(ui.openTabs[0].title).toBe('旧');
    expect(toastError).toHaveBeenCalledWith('不允许');
  });

  it('sends an empty title as it is and shows the fallback when the reply has no message', async () => {
    service = fakeWrapperService(() => ({ Status: 200 }));
    const store = storeWith({ chatHistory: [chat(1)] });
    await store.dispatch(renameChatTitle({ chat_id: 1, newTitle: '' }));
    expect(service.calls[0].body).toEqual({ chat_id: 1, chat_title: '' });
    expect(store.getState().chat.chatHistory[0].chat_title).toBe('');
    expect(toastSuccess).toHaveBeenCalledWith('重命名成功');
  });
});

describe('chat/performSearch', () => {
  const match = (score: number, chat_id: number, message_id: string) => ({
    score,
    metadata: { chat_id, message_id },
  });

  it('keeps only scores above 0.2, in order and with duplicates', async () => {
    service = fakeWrapperService(() => ({
      Status: 200,
      Result: {
        matches: [
          match(0.9, 2, 'a'),
          match(0.2, 3, 'b'),
          match(0.5, 1, 'c'),
          match(0.21, 2, 'd'),
          match(0.1, 4, 'e'),
        ],
      },
    }));
    vi.spyOn(Date, 'now').mockReturnValue(1234);
    const store = storeWith({});
    await store.dispatch(performSearch('<b>量子</b>'));
    const state = store.getState().chat;
    expect(service.calls[0].body).toEqual({ keyword: '<b>量子</b>' });
    expect(state.searchResults).toEqual([2, 1, 2]);
    expect(state.highlightedMessageIds).toEqual({ '2': ['a', 'd'], '1': ['c'] });
    expect(state.messages).toEqual([
      {
        message_html: '<p><strong>搜索：</strong>&lt;b&gt;量子&lt;/b&gt;</p>',
        role: 'user',
        message_id: 'search-1234',
        is_collapse: false,
      },
    ]);
  });

  it('a query of spaces clears the results and highlights without a request or a record', async () => {
    service = fakeWrapperService(() => ({ Status: 200 }));
    const store = storeWith({ searchResults: [1], highlightedMessageIds: { '1': ['x'] } });
    await store.dispatch(performSearch('   '));
    expect(service.calls).toEqual([]);
    expect(store.getState().chat).toMatchObject({
      searchResults: [],
      highlightedMessageIds: {},
      messages: [],
    });
  });

  it.each([
    {
      name: 'a 403 envelope',
      reply: { Status: 403, Message: 'no' },
      toastText: '请求失败: 状态码 403',
      highlights: {},
    },
    {
      name: 'a failed request',
      reply: { Status: 500, Message: '索引坏了' },
      toastText: '请求过程中发生错误: 索引坏了',
      highlights: {},
    },
    {
      name: 'a result without matches',
      reply: { Status: 200, Result: {} },
      toastText: '搜索失败，请稍后重试',
      highlights: { '1': ['x'] },
    },
  ])(
    '$name clears the results and shows "$toastText"',
    async ({ reply, toastText, highlights }) => {
      service = fakeWrapperService(() => reply);
      const store = storeWith({ searchResults: [1], highlightedMessageIds: { '1': ['x'] } });
      await store.dispatch(performSearch('q'));
      expect(toastError).toHaveBeenLastCalledWith(toastText);
      expect(store.getState().chat.searchResults).toEqual([]);
      expect(store.getState().chat.highlightedMessageIds).toEqual(highlights);
    },
  );
});

describe('list loads and opening', () => {
  it('fills in the default model and the favourite flag, and keeps the list when a load fails', async () => {
    service = fakeWrapperService((path) =>
      path.endsWith('get_chat_history')
        ? { Status: 200, Chats: [{ chat_id: 1, chat_title: 'a', model_name: '', extra: 7 }] }
        : { Status: 200, FavoriteChats: [{ chat_id: 2, chat_title: 'b', model_name: 'x' }] },
    );
    const store = storeWith({});
    await store.dispatch(loadChatHistory());
    await store.dispatch(loadFavoriteChats());
    expect(store.getState().chat.chatHistory).toEqual([
      { chat_id: 1, chat_title: 'a', model_name: 'gpt-4o-mini', extra: 7 },
    ]);
    expect(store.getState().chat.favorites).toEqual([
      { chat_id: 2, chat_title: 'b', model_name: 'x', is_favorite: 1 },
    ]);
    service.restore();

    service = fakeWrapperService(() => ({ Status: 500, Message: '坏' }));
    const outcome = await store.dispatch(loadChatHistory());
    expect(outcome.meta.requestStatus).toBe('rejected');
    expect(store.getState().chat.chatHistory).toHaveLength(1);
  });

  it('opening a conversation replaces the messages and clears its unread mark; a failure changes nothing', async () => {
    const records = [{ role: 'user', message_html: 'x', message_id: 1 }];
    service = fakeWrapperService((_, body) =>
      (body as { chat_id: number }).chat_id === 2
        ? { Status: 200, Result: records, model_name: 'm', model_type: 't' }
        : { Status: 500 },
    );
    const store = storeWith({ activeChatId: 1, unreadMessages: { '2': true } });
    const opened = await store.dispatch(selectChat(2));
    expect(opened.payload).toEqual({
      chat_id: 2,
      messages: records,
      model_name: 'm',
      model_type: 't',
    });
    expect(store.getState().chat).toMatchObject({
      activeChatId: 2,
      messages: records,
      unreadMessages: {},
    });
    const failed = await store.dispatch(selectChat(3));
    expect(failed.meta.requestStatus).toBe('rejected');
    expect(store.getState().chat).toMatchObject({ activeChatId: 2, messages: records });
  });
});

describe('chat/selectChat from the end of a long conversation', () => {
  it('shows the newest page with space for the older messages, then reads those into it', async () => {
    const older = deferred<unknown>();
    service = fakeWrapperService((_, body) => {
      const { limit, before_idx } = body as { limit?: number; before_idx?: number };
      if (limit !== undefined) {
        return { Status: 200, Result: storedMessages(100 - limit, 100), message_count: 100 };
      }
      return before_idx === 60 ? older.promise : { Status: 500 };
    });
    const store = storeWith({ activeChatId: 1 });
    await store.dispatch(selectChat(2));
    expect(service.calls.map((c) => c.body)).toEqual([
      { chat_id: 2, limit: 40 },
      { chat_id: 2, before_idx: 60 },
    ]);
    const shown = store.getState().chat.messages;
    expect(shown).toHaveLength(100);
    expect(unloadedCount(shown)).toBe(60);
    expect(shown.slice(60)).toEqual(storedMessages(60, 100));
    // A message sent meanwhile stays after them.
    store.dispatch(addMessage({ role: 'user', message_html: 'new' }));
    older.resolve({ Status: 200, Result: storedMessages(0, 60), message_count: 101 });
    await vi.waitFor(() => expect(unloadedCount(store.getState().chat.messages)).toBe(0));
    expect(store.getState().chat.messages).toEqual([
      ...storedMessages(0, 100),
      { role: 'user', message_html: 'new' },
    ]);
  });

  it('a short conversation, or a service that does not page, is read in one call', async () => {
    for (const reply of [
      { Status: 200, Result: storedMessages(0, 3), message_count: 3 },
      { Status: 200, Result: storedMessages(0, 50) },
    ]) {
      service?.restore();
      service = fakeWrapperService(() => reply);
      const store = storeWith({ activeChatId: 1 });
      await store.dispatch(selectChat(2));
      expect(service.calls).toHaveLength(1);
      expect(store.getState().chat.messages).toEqual(reply.Result);
    }
  });

  it('older messages are not put into another conversation opened meanwhile', async () => {
    const older = deferred<unknown>();
    service = fakeWrapperService((_, body) => {
      const { chat_id, limit } = body as { chat_id: number; limit?: number };
      if (chat_id === 3) return { Status: 200, Result: storedMessages(0, 2), message_count: 2 };
      return limit !== undefined
        ? { Status: 200, Result: storedMessages(60, 100), message_count: 100 }
        : older.promise;
    });
    const store = storeWith({ activeChatId: 1 });
    await store.dispatch(selectChat(2));
    await store.dispatch(selectChat(3));
    older.resolve({ Status: 200, Result: storedMessages(0, 60), message_count: 100 });
    await vi.waitFor(() => expect(service.calls).toHaveLength(3));
    await Promise.resolve();
    expect(store.getState().chat.messages).toEqual(storedMessages(0, 2));
  });
});

describe('create, delete, favourite, model, collapse', () => {
  it('a new conversation opens as a tab, in front of the history, with the default model', async () => {
    service = fakeWrapperService(() => ({ Status: 200, chat_id: 77 }));
    const store = storeWith({
      chatHistory: [chat(1)],
      activeChatId: 1,
      messages: [{ role: 'user', message_html: 'x' }],
    });
    await store.dispatch(handleCreateChat());
    expect(service.calls[0].body).toEqual({
      chat_title: '新对话',
      chat_content: [],
      is_open: 0,
      is_favorite: 0,
    });
    const { chat: c, ui } = store.getState();
    expect(c.chatHistory[0]).toEqual({
      chat_id: 77,
      chat_title: '新对话',
      is_favorite: 0,
      model_name: 'gpt-4o-mini',
      model_type: 'openai',
    });
    expect(c.activeChatId).toBe(77);
    expect(c.messages).toEqual([]);
    expect(ui.openTabs).toEqual([
      { id: 77, title: '新对话', content: [], type: 'ai', model_type: 'openai' },
    ]);
    expect(ui.activeViewId).toBe(77);
  });

  it('a refused creation shows its toast and changes nothing', async () => {
    service = fakeWrapperService(() => ({ Status: 403, Message: '上限' }));
    const store = storeWith({ chatHistory: [chat(1)] });
    const outcome = await store.dispatch(handleCreateChat({ title: 'T' }));
    expect(outcome.meta.requestStatus).toBe('rejected');
    expect(toastError).toHaveBeenCalledWith('创建新对话失败，请稍后重试');
    expect(store.getState().chat.chatHistory).toHaveLength(1);
    expect(store.getState().ui.openTabs).toEqual([]);
  });

  it.each([
    { name: 'the open one', active: 1, messagesAfter: 0, activeAfter: null },
    { name: 'another one', active: 2, messagesAfter: 1, activeAfter: 2 },
  ])('deleting $name', async ({ active, messagesAfter, activeAfter }) => {
    service = fakeWrapperService(() => ({ Status: 200, Message: '' }));
    const store = storeWith({
      chatHistory: [chat(1), chat(2)],
      favorites: [chat(1, { is_favorite: 1 })],
      activeChatId: active,
      messages: [{ role: 'user', message_html: 'x' }],
    });
    const outcome = await store.dispatch(removeChat(1));
    expect(outcome.meta.requestStatus).toBe('fulfilled');
    const c = store.getState().chat;
    expect(c.chatHistory.map((x) => x.chat_id)).toEqual([2]);
    expect(c.favorites).toEqual([]);
    expect(c.messages).toHaveLength(messagesAfter);
    expect(c.activeChatId).toBe(activeAfter);
    expect(toastSuccess).toHaveBeenCalledWith('会话已删除');
  });

  it('a refused deletion keeps the lists and shows the reason', async () => {
    service = fakeWrapperService(() => ({ Status: 403, Message: '' }));
    const store = storeWith({ chatHistory: [chat(1)] });
    const outcome = await store.dispatch(removeChat(1));
    expect(outcome.meta.requestStatus).toBe('fulfilled');
    expect(store.getState().chat.chatHistory).toHaveLength(1);
    expect(toastError).toHaveBeenCalledWith('删除会话失败');
  });

  it('a favourite of a conversation missing from the history gets the default model', async () => {
    service = fakeWrapperService(() => ({ Status: 200 }));
    const store = storeWith({ chatHistory: [chat(1)] });
    await store.dispatch(handleFavoriteChat({ chat_id: 9, chat_title: 'x', status: 1 }));
    await store.dispatch(handleFavoriteChat({ chat_id: 1, chat_title: '对话1', status: 1 }));
    const c = store.getState().chat;
    expect(c.favorites).toEqual([
      {
        chat_id: 1,
        chat_title: '对话1',
        is_favorite: 1,
        model_name: 'deepseek-chat',
        model_type: 'deepseek',
      },
      {
        chat_id: 9,
        chat_title: 'x',
        is_favorite: 1,
        model_name: 'gpt-4o-mini',
        model_type: 'openai',
      },
    ]);
    expect(c.chatHistory[0].is_favorite).toBe(1);
    await store.dispatch(handleFavoriteChat({ chat_id: 1, chat_title: '对话1', status: 0 }));
    expect(store.getState().chat.favorites.map((x) => x.chat_id)).toEqual([9]);
    expect(store.getState().chat.chatHistory[0].is_favorite).toBe(0);
  });

  it('a refused favourite changes nothing and shows "操作失败"', async () => {
    service = fakeWrapperService(() => ({ Status: 403 }));
    const store = storeWith({ chatHistory: [chat(1)] });
    await store.dispatch(handleFavoriteChat({ chat_id: 1, chat_title: 'x', status: 1 }));
    expect(store.getState().chat.favorites).toEqual([]);
    expect(store.getState().chat.chatHistory[0].is_favorite).toBe(0);
    expect(toastError).toHaveBeenCalledWith('操作失败');
  });

  it('a model change reaches the tab icon and both lists only when the service stores it', async () => {
    service = fakeWrapperService(() => ({ Status: 200 }));
    const store = storeWith({ chatHistory: [chat(1)], favorites: [chat(1)] }, [tab(1, '对话1')]);
    await store.dispatch(
      updateChatModel({ chat_id: 1, model_name: 'qwen-max', model_type: 'qwen' }),
    );
    expect(service.calls[0].body).toEqual({
      chat_id: 1,
      model_name: 'qwen-max',
      model_type: 'qwen',
    });
    expect(store.getState().ui.openTabs[0].model_type).toBe('qwen');
    expect(store.getState().chat.favorites[0]).toMatchObject({
      model_name: 'qwen-max',
      model_type: 'qwen',
    });
    service.restore();

    service = fakeWrapperService(() => ({ Status: 403 }));
    const outcome = await store.dispatch(
      updateChatModel({ chat_id: 1, model_name: 'other', model_type: 'claude' }),
    );
    expect(outcome.payload).toBe('更新模型失败');
    expect(store.getState().chat.chatHistory[0].model_name).toBe('qwen-max');
  });

  it('collapsing sends a JSON boolean and rejects with the fallback on refusal', async () => {
    service = fakeWrapperService(() => ({ Status: 403 }));
    const store = storeWith({});
    const outcome = await store.dispatch(
      toggleCollapseMessage({ message_id: 'm1', is_collapse: true }),
    );
    expect(service.calls[0].body).toEqual({ message_id: 'm1', is_collapse: true });
    expect(outcome.payload).toBe('更新折叠状态失败');
  });
});
