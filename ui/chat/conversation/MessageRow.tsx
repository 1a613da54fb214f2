import { memo, type KeyboardEvent } from 'react';
import type { MessageRecord } from '../chatSlice';
import AnswerMessage from './AnswerMessage';
import UserQuestion from './UserQuestion';

interface MessageRowProps {
  message: MessageRecord;
  keyword: string;
  isHit: boolean;
  reasoningOpen: boolean;
  onToggleCollapse: (message: MessageRecord) => void;
  onToggleReasoning: (message: MessageRecord) => void;
}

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

function MessageRow({ message, keyword, isHit, ...handlers }: MessageRowProps) {
  const isUser = message.role === 'user';
  return (
    <div
      className={`message-row my-1 flex outline-none ${isUser ? 'justify-end' : ''}`}
      tabIndex={0}
      data-role={isUser ? 'user' : 'assistant'}
      data-message-id={message.message_id === undefined ? undefined : String(message.message_id)}
      onKeyDown={selectOwnContent}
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
