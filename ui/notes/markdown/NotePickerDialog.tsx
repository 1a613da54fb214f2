import { useEffect, useMemo } from 'react';
import Modal from '../../core/Modal';
import { useAppDispatch, useAppSelector } from '../../core/hooks';
import { loadNoteFavorites, loadPrivatePages } from '../noteOperations';
import type { PageEntry, ViewId } from '../noteTypes';

interface NotePickerDialogProps {
  title: string;
  /** The label of a first row that stands for a new document; no such row without it. */
  newNoteLabel?: string;
  /** null: the new document. */
  onChoose: (entry: PageEntry | null) => void;
  onCancel: () => void;
}

const ROW = 'w-full truncate rounded px-3 py-2 text-left text-sm hover:bg-gray-100';

/** Picks one of the user's documents (or, when offered, a new one). */
export default function NotePickerDialog({
  title,
  newNoteLabel,
  onChoose,
  onCancel,
}: NotePickerDialogProps) {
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
    <Modal titleId="note-picker-title" title={title} className="w-96" onClose={onCancel}>
      <div className="flex max-h-80 flex-col gap-0.5 overflow-y-auto" data-testid="note-picker">
        {newNoteLabel !== undefined && (
          <button
            type="button"
            className={`${ROW} font-medium text-purple-700`}
            onClick={() => onChoose(null)}
          >
            {newNoteLabel}
          </button>
        )}
        {documents.map((entry) => (
          <button
            key={String(entry.view_id)}
            type="button"
            className={ROW}
            data-view-id={String(entry.view_id)}
            onClick={() => onChoose(entry)}
          >
            {String(entry.name ?? '') || `页面 ${String(entry.view_id)}`}
          </button>
        ))}
        {documents.length === 0 && newNoteLabel === undefined && (
          <p className="px-3 py-2 text-sm text-gray-500">还没有笔记</p>
        )}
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
