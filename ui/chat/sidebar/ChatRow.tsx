import { memo } from 'react';
import MenuEntry from '../../core/MenuEntry';
import type { ModelType } from '../../models/modelTypeSlice';
import { modelTypeIcon } from '../../models/modelTypeIcon';
import { ExportConversationEntry } from '../../notes/markdown/ExportEntries';
import type { ChatSummary } from '../chatSlice';
import { BinGlyph, DotsGlyph, PencilGlyph, StarGlyph } from '../../core/menuGlyphs';

export type ListType = 'favorites' | 'private';

interface ChatRowProps {
  chat: ChatSummary;
  listType: ListType;
  isOpen: boolean;
  isUnread: boolean;
  isMenuOpen: boolean;
  modelTypes: readonly ModelType[];
  onOpen: (chat: ChatSummary) => void;
  onToggleMenu: (chat: ChatSummary, listType: ListType) => void;
  onCloseMenu: () => void;
  onFavorite: (chat: ChatSummary) => void;
  onRename: (chat: ChatSummary) => void;
  onDelete: (chat: ChatSummary) => void;
}

const BIG_ICON_TYPES = new Set(['qwen', 'deepseek']);

function rowBackground(isOpen: boolean, isUnread: boolean): string {
  // The open conversation's colour wins over the unread mark.
  if (isOpen) return 'bg-purple-200';
  if (isUnread) return 'bg-yellow-100';
  return 'hover:bg-gray-100';
}

function ChatRow({
  chat,
  listType,
  isOpen,
  isUnread,
  isMenuOpen,
  modelTypes,
  onOpen,
  onToggleMenu,
  onCloseMenu,
  onFavorite,
  onRename,
  onDelete,
}: ChatRowProps) {
  const iconSize = BIG_ICON_TYPES.has(String(chat.model_type)) ? 20 : 16;
  const icon = modelTypeIcon(chat.model_type, modelTypes, {
    className: 'object-contain',
    style: { width: iconSize, height: iconSize },
  });
  const title = String(chat.chat_title ?? '');
  return (
    <li
      className={`group relative flex cursor-pointer items-center gap-2 rounded-lg px-2 py-2 text-sm ${rowBackground(isOpen, isUnread)}`}
      title={title}
      data-chat-id={String(chat.chat_id)}
      data-list-type={listType}
      data-state={isOpen ? 'open' : isUnread ? 'unread' : 'plain'}
      onClick={() => onOpen(chat)}
    >
      <span className="flex h-6 w-6 shrink-0 items-center justify-center rounded-full">{icon}</span>
      <span className="chat-row-title min-w-0 flex-1 overflow-hidden whitespace-nowrap">
        {title}
      </span>
      <button
        type="button"
        title="菜单"
        aria-label="菜单"
        className="rounded p-1 text-gray-500 opacity-0 transition-opacity duration-200 group-hover:opacity-100 hover:bg-gray-200 focus:opacity-100"
        onClick={(event) => {
          event.stopPropagation();
          onToggleMenu(chat, listType);
        }}
      >
        <DotsGlyph />
      </button>
      {isMenuOpen && (
        <div
          role="menu"
          className="absolute top-full right-0 z-20 w-max min-w-32 rounded-md border border-gray-200 bg-white py-1 shadow-lg"
          onClick={(event) => event.stopPropagation()}
          onMouseLeave={onCloseMenu}
        >
          <MenuEntry icon={<StarGlyph />} onClick={() => onFavorite(chat)}>
            {chat.is_favorite === 1 ? '取消收藏' : '收藏'}
          </MenuEntry>
          <MenuEntry icon={<PencilGlyph />} onClick={() => onRename(chat)}>
            重命名
          </MenuEntry>
          <ExportConversationEntry chat={chat} onDone={onCloseMenu} />
          <MenuEntry icon={<BinGlyph />} danger onClick={() => onDelete(chat)}>
            删除
          </MenuEntry>
        </div>
      )}
    </li>
  );
}

export default memo(ChatRow);
