import { CloseGlyph } from '../../core/frameGlyphs';
import type { AttachedNote } from './attachedNotes';

/** The notes going with the next message, each removable until it is sent. */
export default function NoteChips({
  notes,
  onRemove,
}: {
  notes: readonly AttachedNote[];
  onRemove: (note: AttachedNote) => void;
}) {
  if (notes.length === 0) return null;
  return (
    <ul className="mb-2 flex flex-wrap gap-2" aria-label="附加的笔记">
      {notes.map((note) => {
        const name = note.name || `页面 ${String(note.id)}`;
        return (
          <li
            key={String(note.id)}
            className="note-chip flex max-w-60 items-center gap-1 rounded-full bg-purple-50 py-1 pr-1 pl-3 text-sm text-purple-800"
            data-note-id={String(note.id)}
          >
            <span className="truncate">📝 {name}</span>
            <button
              type="button"
              title={`移除笔记「${name}」`}
              aria-label={`移除笔记「${name}」`}
              className="flex h-5 w-5 shrink-0 items-center justify-center rounded-full hover:bg-purple-200"
              onClick={() => onRemove(note)}
            >
              <CloseGlyph size={10} />
            </button>
          </li>
        );
      })}
    </ul>
  );
}
