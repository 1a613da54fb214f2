import { memo, type CSSProperties, type KeyboardEvent } from 'react';
import type { MessageRecord } from '../chatSlice';
import AnswerMessage from './AnswerMessage';
import UserQuestion from './UserQuestion';

interface MessageRowProps {
  message: MessageRecord;
  keyword: string;
  isHit: boolean;
  /** Whether the browser may skip laying out and painting the row while it is far from view. */
  skippable: boolean;
  reasoningOpen: boolean;
  onToggleCollapse: (message: MessageRecord) => void;
  onToggleReasoning: (message: MessageRecord) => void;
}

// An off-screen row is taken as 120 px high until it has been drawn once, then as its last
// drawn height. Its content stays in the document, so search marks and Ctrl+F still find it.
const SKIPPABLE: CSSProperties = {
  contentVisibility: 'auto',
  containIntrinsicSize: 'auto 120px',
};

/** Ctrl+A (Cmd+A) in a focused message selects that message's content only. */
function selectOwnContent(event: KeyboardEvent<HTMLDivElement>) {
  if (!(event.ctrlKey || event.metaKey) || event.key.toLowerCase() !== 'a') return;
  event.preventDefault();
  const content = event.currentTarget.querySelector('.message-content') ?? event.currentTarget;
  const selection = window.getSelection();
  if (!selection) return;
  const range = document.createRange();
  range.selectNodeContents(content);
  selection.removeAllRanges();
  selection.addRange(range);
}

function MessageRow({ message, keyword, isHit, skippable, ...handlers }: MessageRowProps) {
  const isUser = message.role === 'user';
  return (
    <div
      className={`message-row my-2 flex outline-none ${isUser ? 'justify-end' : ''}`}
      tabIndex={0}
      data-role={isUser ? 'user' : 'assistant'}
      data-message-id={message.message_id === undefined ? undefined : String(message.message_id)}
      onKeyDown={selectOwnContent}
      style={skippable ? SKIPPABLE : undefined}
    >
      {isUser ? (
        <UserQuestion message={message} keyword={keyword} isHit={isHit} />
      ) : (
        <AnswerMessage message={message} keyword={keyword} isHit={isHit} {...handlers} />
      )}
    </div>
  );
}

export default memo(MessageRow);
