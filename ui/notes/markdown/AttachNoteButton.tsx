import { useState } from 'react';
import type { ViewId } from '../noteTypes';
import NotePickerDialog from './NotePickerDialog';

const ATTACH_NOTE_LABEL = '附加笔记';

const NoteGlyph = () => (
  <svg
    width={18}
    height={18}
    viewBox="0 0 24 24"
    fill="none"
    stroke="currentColor"
    strokeWidth={1.8}
    strokeLinecap="round"
    strokeLinejoin="round"
    aria-hidden="true"
  >
    <path d="M14 3H7a2 2 0 0 0-2 2v14a2 2 0 0 0 2 2h10a2 2 0 0 0 2-2V8z" />
    <path d="M14 3v5h5M9 13h6M9 17h4" />
  </svg>
);

/**
 * In the composer: picks one of the user's notes to go with the next message. Only its id and
 * name are handed on; the service reads the note itself.
 */
export default function AttachNoteButton({
  className,
  onAttach,
}: {
  className: string;
  onAttach: (note: { id: ViewId; name: string }) => void;
}) {
  const [picking, setPicking] = useState(false);
  return (
    <>
      <button
        type="button"
        title={ATTACH_NOTE_LABEL}
        aria-label={ATTACH_NOTE_LABEL}
        className={className}
        onClick={() => setPicking(true)}
      >
        <NoteGlyph />
      </button>
      {picking && (
        <NotePickerDialog
          title={ATTACH_NOTE_LABEL}
          onChoose={(entry) => {
            setPicking(false);
            if (entry) onAttach({ id: entry.view_id, name: String(entry.name ?? '') });
          }}
          onCancel={() => setPicking(false)}
        />
      )}
    </>
  );
}
