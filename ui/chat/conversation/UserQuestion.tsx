import type { MessageRecord } from '../chatSlice';
import { isNoteList, storedNotes, type AttachedNote } from '../composer/attachedNotes';
import { DRAFT_MEMBER } from '../lastTurn';
import UserBubble from './UserBubble';

/** The notes a question went with: as the service lists them, or as this composer sent them. */
function notesOf(message: MessageRecord): AttachedNote[] {
  const stored = storedNotes(message);
  if (stored.length > 0) return stored;
  const draft = message[DRAFT_MEMBER] as { notes?: unknown } | undefined;
  return isNoteList(draft?.notes) ? draft.notes : [];
}

/** A question: the user's bubble and, under it, the names of the notes attached to it. */
export default function UserQuestion({
  message,
  keyword,
  isHit,
}: {
  message: MessageRecord;
  keyword: string;
  isHit: boolean;
}) {
  const notes = notesOf(message);
  const bubble = <UserBubble html={message.message_html ?? ''} keyword={keyword} isHit={isHit} />;
  if (notes.length === 0) return bubble;
  return (
    <div className="flex w-full flex-col items-end">
      {bubble}
      <p className="attached-notes mt-1 max-w-[80%] truncate text-xs text-gray-500">
        {`附带笔记：${notes.map((n) => `「${n.name || `页面 ${String(n.id)}`}」`).join('')}`}
      </p>
    </div>
  );
}
