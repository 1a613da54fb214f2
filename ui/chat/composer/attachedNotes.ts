import type { ContentPart } from '../chatCalls';
import type { MessageRecord } from '../chatSlice';

// Notes that go with a message. The request names them by id only: the service reads each one
// from the user's own notes and puts its text ahead of the question.

export interface AttachedNote {
  id: string | number;
  name: string;
}

/** The list with `note` at its end, unless it is there already. */
export function withNote(notes: readonly AttachedNote[], note: AttachedNote): AttachedNote[] {
  if (notes.some((n) => String(n.id) === String(note.id))) return [...notes];
  return [...notes, note];
}

/** One `document` part per note, in order. */
export function documentParts(notes: readonly AttachedNote[]): ContentPart[] {
  return notes.map((note) => ({ type: 'document', document_id: Number(note.id) }));
}

function isNote(value: unknown): value is AttachedNote {
  if (value === null || typeof value !== 'object') return false;
  const { id, name } = value as AttachedNote;
  return (typeof id === 'number' || typeof id === 'string') && typeof name === 'string';
}

/** The notes a loaded question was sent with, as the service lists them. */
export function storedNotes(record: MessageRecord): AttachedNote[] {
  const listed = record.attached_documents;
  return Array.isArray(listed) ? listed.filter(isNote).map(({ id, name }) => ({ id, name })) : [];
}

/** Whether a kept value is a list of notes. */
export function isNoteList(value: unknown): value is AttachedNote[] {
  return Array.isArray(value) && value.every(isNote);
}
