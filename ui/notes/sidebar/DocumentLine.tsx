import { memo } from 'react';
import MenuEntry from '../../core/MenuEntry';
import { DocumentGlyph } from '../../core/frameGlyphs';
import { BinGlyph, DotsGlyph, PencilGlyph, StarGlyph } from '../../core/menuGlyphs';
import { ExportDocumentEntry } from '../markdown/ExportEntries';
import type { PageEntry } from '../noteTypes';

export type ListName = 'favorites' | 'private';

/** The key of one line's menu: the list and the document, so each list has its own menus. */
export function menuKey(list: ListName, entry: PageEntry): string {
  return `${list}-${String(entry.view_id)}`;
}

/** Marks the elements a click may land on without closing the open menu. */
export const MENU_AREA = 'data-note-menu';

interface DocumentLineProps {
  entry: PageEntry;
  list: ListName;
  selected: boolean;
  menuOpen: boolean;
  onOpen: (entry: PageEntry) => void;
  onToggleMenu: (key: string) => void;
  onFavorite: (entry: PageEntry) => void;
  onRename: (entry: PageEntry) => void;
  onDelete: (entry: PageEntry) => void;
}

function DocumentLine({
  entry,
  list,
  selected,
  menuOpen,
  onOpen,
  onToggleMenu,
  onFavorite,
  onRename,
  onDelete,
}: DocumentLineProps) {
  const name = String(entry.name ?? '');
  const menuArea = { [MENU_AREA]: '' };
  return (
    <li
      className={`group relative flex cursor-pointer items-center gap-2 rounded-lg px-2 py-1.5 text-sm ${
        selected ? 'bg-purple-200' : 'hover:bg-gray-100'
      }`}
      title={name}
      data-view-id={String(entry.view_id)}
      data-list={list}
      aria-current={selected ? 'true' : undefined}
      onClick={() => onOpen(entry)}
    >
      <DocumentGlyph size={16} className="shrink-0 text-gray-500" />
      <span className="min-w-0 flex-1 truncate">{name}</span>
      <button
        type="button"
        title="菜单"
        aria-label="菜单"
        aria-expanded={menuOpen}
        {...menuArea}
        className={`rounded p-1 text-gray-500 transition-opacity duration-200 hover:bg-gray-200 focus:opacity-100 ${
          menuOpen ? 'opacity-100' : 'opacity-0 group-hover:opacity-100'
        }`}
        onClick={(event) => {
          event.stopPropagation();
          onToggleMenu(menuKey(list, entry));
        }}
      >
        <DotsGlyph size={16} />
      </button>
      {menuOpen && (
        <div
          role="menu"
          {...menuArea}
          className="absolute top-full right-0 z-20 w-max min-w-32 rounded-md border border-gray-200 bg-white py-1 shadow-lg"
          onClick={(event) => event.stopPropagation()}
        >
          <MenuEntry icon={<StarGlyph size={14} />} onClick={() => onFavorite(entry)}>
            {entry.is_favorite === 1 ? '取消收藏' : '收藏'}
          </MenuEntry>
          <MenuEntry icon={<PencilGlyph size={14} />} onClick={() => onRename(entry)}>
            重命名
          </MenuEntry>
          <ExportDocumentEntry entry={entry} onDone={() => onToggleMenu(menuKey(list, entry))} />
          <MenuEntry icon={<BinGlyph size={14} />} danger onClick={() => onDelete(entry)}>
            删除
          </MenuEntry>
        </div>
      )}
    </li>
  );
}

export default memo(DocumentLine);
