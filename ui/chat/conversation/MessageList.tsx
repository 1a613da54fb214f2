import { Fragment, useCallback, useLayoutEffect, useMemo, useRef, useState } from 'react';
import { useAppDispatch, useAppSelector } from '../../core/hooks';
import { toggleCollapseMessage } from '../chatOperations';
import { STREAMING_MEMBER, updateCollapseState, type MessageRecord } from '../chatSlice';
import { lastTurn, questionDraft, type Draft } from '../lastTurn';
import MessageRow from './MessageRow';
import { scrollTarget } from './scrollTarget';
import { AnswerActions, QuestionActions } from './TurnActions';

/** What can be done with the last turn; without it the list shows no actions. */
export interface TurnHandlers {
  busy: boolean;
  /** Sends the last question again into the open conversation. */
  onRegenerate: (question: Draft) => void;
  /** Takes the last question back into the composer. */
  onEdit: (question: Draft) => void;
}

const NO_HITS: readonly (string | number)[] = [];

// The last rows are always laid out in full: the scroll position after a change is computed
// from the real heights at the end, and what it brings into view is drawn at its true size.
const ALWAYS_DRAWN = 30;

/** The open conversation's messages in their scrolling area. */
export default function MessageList({ turn }: { turn?: TurnHandlers } = {}) {
  const dispatch = useAppDispatch();
  const messages = useAppSelector((s) => s.chat.messages);
  const activeChatId = useAppSelector((s) => s.chat.activeChatId);
  const hits = useAppSelector((s) =>
    s.chat.activeChatId === null
      ? NO_HITS
      : (s.chat.highlightedMessageIds[String(s.chat.activeChatId)] ?? NO_HITS),
  );
  const keyword = useAppSelector((s) => s.search.keyword);
  const [expandedReasoning, setExpandedReasoning] = useState<Record<string, boolean>>({});
  const area = useRef<HTMLDivElement>(null);
  const last = useMemo(() => lastTurn(messages), [messages]);

  useLayoutEffect(() => {
    const box = area.current;
    if (!box || messages.length === 0) return;
    const rows = box.querySelectorAll<HTMLElement>('.message-row');
    const last = rows[rows.length - 1];
    box.scrollTop = scrollTarget(box.scrollHeight, box.clientHeight, last?.offsetHeight ?? 0);
  }, [messages]);

  // The row calls and forgets this; a failure is handled inside by putting the state back.
  const toggleCollapse = useCallback(
    async (message: MessageRecord) => {
      if (message.message_id === undefined) return;
      const previous = Boolean(message.is_collapse);
      const message_id = message.message_id;
      // Shown at once; put back if the service does not store it.
      dispatch(updateCollapseState({ message_id, is_collapse: !previous }));
      const outcome = await dispatch(toggleCollapseMessage({ message_id, is_collapse: !previous }));
      if (toggleCollapseMessage.rejected.match(outcome)) {
        console.error('折叠消息失败:', outcome.payload);
        dispatch(updateCollapseState({ message_id, is_collapse: previous }));
      }
    },
    [dispatch],
  );
  const onToggleCollapse = useCallback(
    (message: MessageRecord) => void toggleCollapse(message),
    [toggleCollapse],
  );

  const onToggleReasoning = useCallback((message: MessageRecord) => {
    const key = String(message.message_id);
    setExpandedReasoning((open) => ({ ...open, [key]: !open[key] }));
  }, []);

  return (
    <div
      ref={area}
      className="message-area flex-1 overflow-x-hidden overflow-y-auto p-4"
      data-testid="message-area"
      data-chat-id={activeChatId === null ? undefined : String(activeChatId)}
    >
      {messages.map((message, index) => {
        const isAnswer = message.role !== 'user';
        const question = last.question;
        return (
          <Fragment
            key={
              message.message_id === undefined
                ? `local-${index}`
                : `${String(message.message_id)}-${index}`
            }
          >
            <MessageRow
              message={message}
              keyword={keyword}
              isHit={message.message_id !== undefined && hits.includes(message.message_id)}
              skippable={index < messages.length - ALWAYS_DRAWN}
              reasoningOpen={expandedReasoning[String(message.message_id)] === true}
              onToggleCollapse={onToggleCollapse}
              onToggleReasoning={onToggleReasoning}
            />
            {turn && isAnswer && !message.is_collapse && !(STREAMING_MEMBER in message) && (
              <AnswerActions
                message={message}
                busy={turn.busy}
                onRegenerate={
                  index === last.answer && question !== null
                    ? () => turn.onRegenerate(questionDraft(messages[question]))
                    : undefined
                }
              />
            )}
            {turn && index === question && (
              <QuestionActions onEdit={() => turn.onEdit(questionDraft(message))} />
            )}
          </Fragment>
        );
      })}
    </div>
  );
}
