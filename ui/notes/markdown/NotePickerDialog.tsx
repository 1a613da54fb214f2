import { useEffect, useMemo } from 'react';
import Modal from '../../core/Modal';
import { useAppDispatch, useAppSelector } from '../../core/hooks';
import { loadNoteFavorites, loadPrivatePages } from '../noteOperations';
import type { PageEntry, ViewId } from '../noteTypes';
import { conversationName } from './conversationName';

interface SaveToNoteDialogProps {
  conversationTitle: string;
  /** null: a new document named from the conversation. */
  onChoose: (target: ViewId | null) => void;
  onCancel: () => void;
}

const ROW = 'w-full truncate rounded px-3 py-2 text-left text-sm hover:bg-gray-100';

/** Which note an answer goes into: a new one, or one of the user's documents. */
export default function SaveToNoteDialog({
  conversationTitle,
  onChoose,
  onCancel,
}: SaveToNoteDialogProps) {
  const dispatch = useAppDispatch();
  const favorites = useAppSelector((s) => s.note.favorites);
  const privatePages = useAppSelector((s) => s.note.privatePages);

  // The notes lists load with the notes section; from the chat they may not be there yet.
  useEffect(() => {
    void dispatch(loadPrivatePages());
    void dispatch(loadNoteFavorites());
  }, [dispatch]);

  const documents = useMemo(() => {
    const seen = new Set<ViewId>();
    const out: PageEntry[] = [];
    for (const entry of [...favorites, ...privatePages]) {
      if (seen.has(entry.view_id)) continue;
      seen.add(entry.view_id);
      out.push(entry);
    }
    return out;
  }, [favorites, privatePages]);

  return (
    <Modal titleId="save-to-note-title" title="保存到笔记" className="w-96" onClose={onCancel}>
      <div className="flex max-h-80 flex-col gap-0.5 overflow-y-auto" data-testid="note-picker">
        <button
          type="button"
          className={`${ROW} font-medium text-purple-700`}
          onClick={() => onChoose(null)}
        >
          {`新建笔记「${conversationName(conversationTitle)}」`}
        </button>
        {documents.map((entry) => (
          <button
            key={String(entry.view_id)}
            type="button"
            className={ROW}
            data-view-id={String(entry.view_id)}
            onClick={() => onChoose(entry.view_id)}
          >
            {String(entry.name ?? '') || `页面 ${String(entry.view_id)}`}
          </button>
        ))}
      </div>
      <div className="mt-4 flex justify-end">
        <button
          type="button"
          className="rounded bg-gray-200 px-4 py-1.5 text-sm text-gray-700 hover:bg-gray-300"
          onClick={onCancel}
        >
          取消
        </button>
      </div>
    </Modal>
  );
}
