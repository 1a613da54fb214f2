import { useState } from 'react';
import { useAppDispatch, useAppSelector } from '../../core/hooks';
import type { ViewId } from '../noteTypes';
import { conversationName } from './conversationName';
import NotePickerDialog from './NotePickerDialog';

const SAVE_TO_NOTE_LABEL = '保存到笔记';

/**
 * Under an answer: appends it to a note the user picks, or to a new one named from the
 * conversation. The answer's reader loads with the first use, so the chat does not carry it.
 */
export default function SaveToNoteButton({
  answerHtml,
  className,
}: {
  answerHtml: string;
  className: string;
}) {
  const dispatch = useAppDispatch();
  const title = useAppSelector((s) => {
    const id = s.chat.activeChatId;
    const chat = [...s.chat.chatHistory, ...s.chat.favorites].find((c) => c.chat_id === id);
    return String(chat?.chat_title ?? '');
  });
  const [picking, setPicking] = useState(false);
  const [saving, setSaving] = useState(false);

  const choose = async (target: ViewId | null) => {
    setPicking(false);
    setSaving(true);
    try {
      const { saveAnswerToNote } = await import('./noteActions');
      await dispatch(saveAnswerToNote(answerHtml, title, target));
    } finally {
      setSaving(false);
    }
  };

  return (
    <>
      <button
        type="button"
        className={className}
        title="把这个回答加到一篇笔记的末尾"
        disabled={saving}
        onClick={() => setPicking(true)}
      >
        {SAVE_TO_NOTE_LABEL}
      </button>
      {picking && (
        <NotePickerDialog
          title={SAVE_TO_NOTE_LABEL}
          newNoteLabel={`新建笔记「${conversationName(title)}」`}
          onChoose={(entry) => void choose(entry?.view_id ?? null)}
          onCancel={() => setPicking(false)}
        />
      )}
    </>
  );
}
