import { useCallback, useMemo, useRef, useState, type UIEvent } from 'react';
import { useAppDispatch, useAppSelector, useAppStore } from '../../core/hooks';
import { addTab, setActiveViewId } from '../../core/uiSlice';
import { handleCreateChat, handleFavoriteChat, selectChat } from '../chatOperations';
import {
  closeMenu,
  openConfirmDialog,
  openRenameDialog,
  toggleMenu,
  type ChatSummary,
} from '../chatSlice';
import { PlusGlyph } from '../../core/frameGlyphs';
import { ChevronDownIcon, ChevronUpIcon } from '../icons';
import { useSettled } from '../useSettled';
import ChatRow, { type ListType } from './ChatRow';
import DocumentHits from './DocumentHits';
import SidebarHeader from './SidebarHeader';
import { INITIAL_VISIBLE_LIMIT, LIMIT_STEP, limitAfterScroll, visibleChats } from './visibleChats';

const FILTER_SETTLE_MS = 300;

/** The left column of the chat page: favourites and history with their filters and menus. */
export default function ChatSidebar() {
  const dispatch = useAppDispatch();
  const store = useAppStore();
  const chatHistory = useAppSelector((s) => s.chat.chatHistory);
  const favorites = useAppSelector((s) => s.chat.favorites);
  const searchResults = useAppSelector((s) => s.chat.searchResults);
  const activeChatId = useAppSelector((s) => s.chat.activeChatId);
  const unread = useAppSelector((s) => s.chat.unreadMessages);
  const activeMenu = useAppSelector((s) => s.chat.activeMenu);
  const modelTypes = useAppSelector((s) => s.modelType.modelTypes);
  const sidebarWidth = useAppSelector((s) => s.ui.sidebarWidth);

  const [filterText, setFilterText] = useState('');
  const appliedFilter = useSettled(filterText, FILTER_SETTLE_MS);
  const [limit, setLimit] = useState(INITIAL_VISIBLE_LIMIT);
  const [favoritesCollapsed, setFavoritesCollapsed] = useState(true);

  const shownFavorites = useMemo(
    () => visibleChats(favorites, searchResults, appliedFilter),
    [favorites, searchResults, appliedFilter],
  );
  const shownHistory = useMemo(
    () => visibleChats(chatHistory, searchResults, appliedFilter),
    [chatHistory, searchResults, appliedFilter],
  );
  const visibleTotal = shownFavorites.length + shownHistory.length;

  // Read at the end of an opening, so the rows' handlers need not change with the lists.
  const shown = useRef({ shownHistory, shownFavorites });
  shown.current = { shownHistory, shownFavorites };

  const openChat = useCallback(
    async (chat: ChatSummary) => {
      const id = chat.chat_id;
      await dispatch(selectChat(id));
      const lists = shown.current;
      const found =
        lists.shownHistory.find((c) => c.chat_id === id) ??
        lists.shownFavorites.find((c) => c.chat_id === id);
      const { openTabs } = store.getState().ui;
      if (found && !openTabs.some((t) => t.id === id)) {
        dispatch(
          addTab({
            id,
            title: String(found.chat_title ?? ''),
            type: 'ai',
            content: Array.isArray(found.content) ? found.content : [],
            model_type: found.model_type,
          }),
        );
      }
      dispatch(setActiveViewId(id));
    },
    [dispatch, store],
  );

  const onToggleMenu = useCallback(
    (chat: ChatSummary, listType: ListType) =>
      dispatch(toggleMenu({ chat_id: chat.chat_id, listType })),
    [dispatch],
  );
  const onCloseMenu = useCallback(() => dispatch(closeMenu()), [dispatch]);
  const onFavorite = useCallback(
    (chat: ChatSummary) => {
      void dispatch(
        handleFavoriteChat({
          chat_id: chat.chat_id,
          chat_title: String(chat.chat_title ?? ''),
          status: chat.is_favorite === 1 ? 0 : 1,
        }),
      );
      dispatch(closeMenu());
    },
    [dispatch],
  );
  const onRename = useCallback(
    (chat: ChatSummary) => {
      dispatch(
        openRenameDialog({ chat_id: chat.chat_id, currentChatName: String(chat.chat_title ?? '') }),
      );
      dispatch(closeMenu());
    },
    [dispatch],
  );
  const onDelete = useCallback(
    (chat: ChatSummary) => {
      dispatch(openConfirmDialog(chat.chat_id));
      dispatch(closeMenu());
    },
    [dispatch],
  );
  const onOpen = useCallback((chat: ChatSummary) => void openChat(chat), [openChat]);

  const onScroll = (event: UIEvent<HTMLDivElement>) => {
    const box = event.currentTarget;
    setLimit((current) => limitAfterScroll(current, visibleTotal, box));
  };

  const rows = (list: ChatSummary[], listType: ListType) => (
    <ul className="flex flex-col gap-0.5">
      {list.slice(0, limit).map((chat) => (
        <ChatRow
          key={`${listType}-${String(chat.chat_id)}`}
          chat={chat}
          listType={listType}
          isOpen={chat.chat_id === activeChatId}
          isUnread={unread[String(chat.chat_id)] === true}
          isMenuOpen={activeMenu === `${listType}-${String(chat.chat_id)}`}
          modelTypes={modelTypes}
          onOpen={onOpen}
          onToggleMenu={onToggleMenu}
          onCloseMenu={onCloseMenu}
          onFavorite={onFavorite}
          onRename={onRename}
          onDelete={onDelete}
        />
      ))}
    </ul>
  );

  return (
    <aside
      className="chat-sidebar shrink-0 overflow-y-auto border-r border-gray-200 bg-white p-4"
      style={{ width: sidebarWidth, height: 'calc(100vh - 40px)' }}
      onScroll={onScroll}
      data-testid="chat-sidebar"
    >
      <SidebarHeader />
      <input
        type="text"
        value={filterText}
        placeholder="搜索对话..."
        onChange={(event) => setFilterText(event.target.value)}
        className="mb-3 w-full rounded-md border border-gray-300 px-3 py-1.5 text-sm outline-none focus:border-purple-500"
      />
      <DocumentHits />

      <section className="mb-3">
        <div
          className="flex cursor-pointer items-center justify-between py-1"
          onClick={() => setFavoritesCollapsed((c) => !c)}
        >
          <h3 className="text-xs font-semibold text-gray-500">收藏夹</h3>
          <button
            type="button"
            title={favoritesCollapsed ? '展开收藏夹' : '折叠收藏夹'}
            className="rounded p-0.5 text-gray-500 hover:bg-gray-200"
          >
            {favoritesCollapsed ? <ChevronDownIcon size={14} /> : <ChevronUpIcon size={14} />}
          </button>
        </div>
        {!favoritesCollapsed && shownFavorites.length > 0 && rows(shownFavorites, 'favorites')}
      </section>

      {shownHistory.length > 0 && (
        <section>
          <h3 className="py-1 text-xs font-semibold text-gray-500">历史对话</h3>
          {rows(shownHistory, 'private')}
        </section>
      )}

      {visibleTotal === 0 && (
        <div className="mt-6 flex flex-col items-center gap-3 text-sm text-gray-500">
          <p>没有找到任何对话</p>
          <button
            type="button"
            className="bg-primary-gradient flex items-center gap-1 rounded-md px-3 py-1.5 text-white"
            onClick={() => void dispatch(handleCreateChat())}
          >
            <PlusGlyph size={14} />
            创建新对话
          </button>
        </div>
      )}

      {visibleTotal > limit && (
        <div className="mt-3 flex justify-center">
          <button
            type="button"
            className="rounded-md px-3 py-1 text-sm text-purple-600 hover:bg-purple-50"
            onClick={() => setLimit((current) => current + LIMIT_STEP)}
          >
            加载更多
          </button>
        </div>
      )}
    </aside>
  );
}
