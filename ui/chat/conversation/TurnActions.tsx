import { useEffect, useRef, useState } from 'react';
import toast from 'react-hot-toast';
import type { MessageRecord } from '../chatSlice';
import { writeToClipboard } from '../clipboard';
import SaveToNoteButton from '../../notes/markdown/SaveToNoteButton';
import { answerPlainText } from './answerText';
import { COPIED_LABEL, COPIED_LABEL_MS } from './codeBlocks';

/** The small text button of the actions under a message. */
export const TURN_ACTION_BUTTON =
  'rounded px-2 py-0.5 text-xs text-gray-500 hover:bg-gray-100 hover:text-gray-800 disabled:cursor-not-allowed disabled:opacity-40';

/** Copies the whole answer as text; shows "已复制" for a moment when the clipboard took it. */
function CopyAnswerButton({ message }: { message: MessageRecord }) {
  const [copied, setCopied] = useState(false);
  const timer = useRef<ReturnType<typeof setTimeout> | undefined>(undefined);
  useEffect(() => () => clearTimeout(timer.current), []);
  const copy = () => {
    writeToClipboard(answerPlainText(message.message_html ?? '')).then(
      () => {
        setCopied(true);
        clearTimeout(timer.current);
        timer.current = setTimeout(() => setCopied(false), COPIED_LABEL_MS);
      },
      (error: unknown) => {
        console.error('复制失败: ', error);
        toast.error('复制回答失败，请稍后再试。');
      },
    );
  };
  return (
    <button type="button" className={TURN_ACTION_BUTTON} title="复制整个回答" onClick={copy}>
      {copied ? COPIED_LABEL : '复制回答'}
    </button>
  );
}

/** Under an answer: copy it; under the last one also generate it again. */
export function AnswerActions({
  message,
  onRegenerate,
  busy,
}: {
  message: MessageRecord;
  /** Present for the last answer only. */
  onRegenerate?: () => void;
  busy: boolean;
}) {
  return (
    <div className="answer-actions mb-1 ml-3 flex gap-1" data-testid="answer-actions">
      <CopyAnswerButton message={message} />
      <SaveToNoteButton answerHtml={message.message_html ?? ''} className={TURN_ACTION_BUTTON} />
      {onRegenerate && (
        <button
          type="button"
          className={TURN_ACTION_BUTTON}
          title="把上一个问题再发送一次，得到新的回答"
          disabled={busy}
          onClick={onRegenerate}
        >
          重新生成
        </button>
      )}
    </div>
  );
}

/** Under the last question: take it back into the composer to change and send it again. */
export function QuestionActions({ onEdit }: { onEdit: () => void }) {
  return (
    <div className="question-actions mb-1 flex justify-end" data-testid="question-actions">
      <button
        type="button"
        className={TURN_ACTION_BUTTON}
        title="把问题放回输入框，修改后重新发送"
        onClick={onEdit}
      >
        编辑重发
      </button>
    </div>
  );
}
