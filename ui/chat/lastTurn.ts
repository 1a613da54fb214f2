import type { MessageRecord } from './chatSlice';
import { isNoteList, storedNotes, type AttachedNote } from './composer/attachedNotes';

// The last question and answer of the open conversation: the ones that can be edited, resent
// and regenerated.

/** What the composer held when a question was sent: the raw text, attachments and notes. */
export interface Draft {
  text: string;
  attachments: string[];
  /** Absent in drafts kept before notes could be attached. */
  notes?: AttachedNote[];
}

/** The member of a record sent from this composer that keeps what was typed and attached. */
export const DRAFT_MEMBER = 'composer_draft';

function isSearchRecord(record: MessageRecord): boolean {
  return typeof record.message_id === 'string' && record.message_id.startsWith('search-');
}

export interface LastTurn {
  /** Index of the last question, or null. */
  question: number | null;
  /** Index of the answer that follows it when it is the last record, or null. */
  answer: number | null;
}

/** Finds the last turn; the local search records are not part of the conversation. */
export function lastTurn(messages: readonly MessageRecord[]): LastTurn {
  const real: number[] = [];
  messages.forEach((record, index) => {
    if (!isSearchRecord(record)) real.push(index);
  });
  if (real.length === 0) return { question: null, answer: null };
  const last = real[real.length - 1];
  if (messages[last].role === 'user') return { question: last, answer: null };
  const before = real.length > 1 ? real[real.length - 2] : undefined;
  const question = before !== undefined && messages[before].role === 'user' ? before : null;
  return { question, answer: last };
}

function isDraft(value: unknown): value is Draft {
  if (value === null || typeof value !== 'object') return false;
  const draft = value as Draft;
  return (
    typeof draft.text === 'string' &&
    Array.isArray(draft.attachments) &&
    draft.attachments.every((a) => typeof a === 'string') &&
    (draft.notes === undefined || isNoteList(draft.notes))
  );
}

/**
 * What a question held, to send it again or edit it. A question sent from this composer keeps
 * its draft; one loaded from the service is read back from its HTML: the text with its line
 * breaks and the images it carries (a PDF was turned into text by the service and is not
 * recovered), and the notes the service lists with it.
 */
export function questionDraft(record: MessageRecord): Draft {
  const kept = record[DRAFT_MEMBER];
  if (isDraft(kept)) {
    const copy: Draft = { text: kept.text, attachments: [...kept.attachments] };
    if (kept.notes) copy.notes = [...kept.notes];
    return copy;
  }
  const doc = new DOMParser().parseFromString(
    `<body>${record.message_html ?? ''}</body>`,
    'text/html',
  );
  const attachments = Array.from(doc.body.querySelectorAll('img'))
    .map((img) => img.getAttribute('src') ?? '')
    .filter((src) => src.startsWith('data:image/'));
  for (const attachment of doc.body.querySelectorAll('.message-attachment, img')) {
    attachment.remove();
  }
  for (const br of doc.body.querySelectorAll('br')) br.replaceWith('\n');
  const draft: Draft = { text: (doc.body.textContent ?? '').trim(), attachments };
  const notes = storedNotes(record);
  if (notes.length > 0) draft.notes = notes;
  return draft;
}
