import { memo, useCallback, useEffect, useRef, useState } from 'react';
import ConfirmDialog from '../../core/ConfirmDialog';
import { BinGlyph } from '../../core/menuGlyphs';
import { useAppDispatch, useAppSelector } from '../../core/hooks';
import { renameNote, toggleNoteFavorite } from '../noteOperations';
import type { PageEntry, ViewId } from '../noteTypes';
import { createDocument, deleteDocument, openDocument } from '../openDocument';
import DocumentLine, { MENU_AREA, menuKey, type ListName } from './DocumentLine';
import NotesHeader from './NotesHeader';
import RenameDocumentDialog from './RenameDocumentDialog';

/** Closes the open menu on any click outside a menu button or a menu. */
function useOutsideClickCloses(open: boolean, close: () => void) {
  useEffect(() => {
    if (!open) return;
    const clicked = (event: MouseEvent) => {
      const target = event.target as Element | null;
      if (!target?.closest?.(`[${MENU_AREA}]`)) close();
    };
    document.addEventListener('click', clicked);
    return () => document.removeEventListener('click', clicked);
  }, [open, close]);
}

/**
 * The notes section's left column: whose notes, the new-document button, the favourites and
 * every private page with their menus, and the dialogs those menus open.
 */
function NotesSidebar() {
  const dispatch = useAppDispatch();
  const width = useAppSelector((s) => s.ui.sidebarWidth);
  const selectedViewId = useAppSelector((s) => s.ui.selectedViewId);
  const favorites = useAppSelector((s) => s.note.favorites);
  const privatePages = useAppSelector((s) => s.note.privatePages);

  const [openMenu, setOpenMenu] = useState<string | null>(null);
  const [deleting, setDeleting] = useState<ViewId | null>(null);
  const [renaming, setRenaming] = useState<{ view_id: ViewId; name: string } | null>(null);
  const deleteRunning = useRef(false);

  const closeMenus = useCallback(() => setOpenMenu(null), []);
  useOutsideClickCloses(openMenu !== null, closeMenus);

  const onOpen = useCallback(
    (entry: PageEntry) => void dispatch(openDocument(entry.view_id)),
    [dispatch],
  );
  const onToggleMenu = useCallback(
    (key: string) => setOpenMenu((current) => (current === key ? null : key)),
    [],
  );
  const onFavorite = useCallback(
    (entry: PageEntry) => {
      closeMenus();
      void dispatch(
        toggleNoteFavorite({
          view_id: entry.view_id,
          name: String(entry.name ?? ''),
          status: entry.is_favorite === 1 ? 0 : 1,
        }),
      );
    },
    [dispatch, closeMenus],
  );
  const onRename = useCallback(
    (entry: PageEntry) => {
      closeMenus();
      setRenaming({ view_id: entry.view_id, name: String(entry.name ?? '') });
    },
    [closeMenus],
  );
  const onDelete = useCallback(
    (entry: PageEntry) => {
      closeMenus();
      setDeleting(entry.view_id);
    },
    [closeMenus],
  );

  const confirmDelete = async () => {
    // One deletion per confirmation, however often the button is pressed.
    if (deleting === null || deleteRunning.current) return;
    deleteRunning.current = true;
    try {
      await dispatch(deleteDocument(deleting));
    } finally {
      deleteRunning.current = false;
      setDeleting(null);
    }
  };

  const section = (title: string, list: ListName, entries: PageEntry[]) => (
    <section className="mb-4" aria-label={title}>
      <h3 className="py-1 text-xs font-semibold text-gray-500">{title}</h3>
      <ul className="flex flex-col gap-0.5">
        {entries.map((entry) => {
          const key = menuKey(list, entry);
          return (
            <DocumentLine
              key={key}
              entry={entry}
              list={list}
              selected={entry.view_id === selectedViewId}
              menuOpen={openMenu === key}
              onOpen={onOpen}
              onToggleMenu={onToggleMenu}
              onFavorite={onFavorite}
              onRename={onRename}
              onDelete={onDelete}
            />
          );
        })}
      </ul>
    </section>
  );

  return (
    <aside
      className="flex shrink-0 flex-col overflow-y-auto border-r border-gray-200 bg-white p-4 transition-[width] duration-300"
      style={{ width, height: 'calc(100vh - 40px)' }}
      data-testid="notes-sidebar"
    >
      <NotesHeader onCreate={() => void dispatch(createDocument())} />
      {section('收藏夹', 'favorites', favorites)}
      {section('私人页面', 'private', privatePages)}
      {/* Deleted documents are gone for good: the entry only changes the address fragment. */}
      <a
        href="#trash"
        className="mt-auto flex items-center gap-2 rounded-lg px-2 py-1.5 text-sm text-gray-600 hover:bg-gray-100"
      >
        <BinGlyph size={16} />
        垃圾箱
      </a>

      <ConfirmDialog
        isOpen={deleting !== null}
        title="确认删除"
        message="您确定要删除该文档吗？此操作无法撤销。"
        onConfirm={() => void confirmDelete()}
        onCancel={() => setDeleting(null)}
      />
      {renaming && (
        <RenameDocumentDialog
          initialName={renaming.name}
          onConfirm={(newName) => {
            void dispatch(renameNote({ view_id: renaming.view_id, newName }));
            setRenaming(null);
          }}
          onCancel={() => setRenaming(null)}
        />
      )}
    </aside>
  );
}

// Its own selectors decide: typing in the editor must not redraw the lists.
export default memo(NotesSidebar);
