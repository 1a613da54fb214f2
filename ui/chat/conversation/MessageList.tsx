import {
  useCallback,
  useEffect,
  useLayoutEffect,
  useMemo,
  useRef,
  useState,
  type FocusEvent,
  type ReactNode,
  type RefObject,
} from 'react';
import { useAppDispatch, useAppSelector } from '../../core/hooks';
import { toggleCollapseMessage } from '../chatOperations';
import {
  STREAMING_MEMBER,
  UNLOADED_MEMBER,
  unloadedCount,
  updateCollapseState,
  type MessageRecord,
} from '../chatSlice';
import { retryOlderMessages } from '../olderMessagesRead';
import { lastTurn, questionDraft, type Draft } from '../lastTurn';
import { keywordWords, messagesMatching } from './findInMessages';
import MessageRow from './MessageRow';
import OlderMessagesNotice from './OlderMessagesNotice';
import { olderFilledIn, olderNotice } from './olderMessages';
import { nearestRow } from './rowWindow';
import { scrollTarget } from './scrollTarget';
import { AnswerActions, QuestionActions } from './TurnActions';
import { useRowWindow } from './useRowWindow';

/** What can be done with the last turn; without it the list shows no actions. */
export interface TurnHandlers {
  busy: boolean;
  /** Sends the last question again into the open conversation. */
  onRegenerate: (question: Draft) => void;
  /** Takes the last question back into the composer. */
  onEdit: (question: Draft) => void;
}

const NO_HITS: readonly (string | number)[] = [];

/** The key of a row's element; also what its measured height is kept under. */
function rowKey(message: MessageRecord, index: number): string {
  if (UNLOADED_MEMBER in message) return `unloaded-${index}`;
  return message.message_id === undefined
    ? `local-${index}`
    : `${String(message.message_id)}-${index}`;
}

/** The key of the row holding `node`, when it is a row of `list`. */
function rowKeyOf(list: HTMLElement | null, node: Node | null): string | null {
  const element = node instanceof Element ? node : (node?.parentElement ?? null);
  const row = element?.closest<HTMLElement>('[data-row-key]');
  return row && list?.contains(row) ? (row.dataset.rowKey ?? null) : null;
}

/** The rows a selection in `list` starts and ends in, while one is made there. */
function useSelectedRows(list: RefObject<HTMLElement | null>) {
  const [ends, setEnds] = useState<readonly [string, string] | null>(null);
  useEffect(() => {
    const changed = () => {
      const selection = document.getSelection();
      const from =
        selection && !selection.isCollapsed && rowKeyOf(list.current, selection.anchorNode);
      const to = selection && !selection.isCollapsed && rowKeyOf(list.current, selection.focusNode);
      setEnds((old) =>
        !from || !to ? null : old && old[0] === from && old[1] === to ? old : [from, to],
      );
    };
    document.addEventListener('selectionchange', changed);
    return () => document.removeEventListener('selectionchange', changed);
  }, [list]);
  return ends;
}

/**
 * The open conversation's messages in their scrolling area. Only the messages near the visible
 * part are drawn; a message stays drawn while it streams, holds the focus or part of a
 * selection, and the last one always.
 */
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
  const notice = useAppSelector((s) => olderNotice(s.chat));
  const [expandedReasoning, setExpandedReasoning] = useState<Record<string, boolean>>({});
  const [focusedKey, setFocusedKey] = useState<string | null>(null);
  const area = useRef<HTMLDivElement>(null);
  const list = useRef<HTMLDivElement>(null);
  const selected = useSelectedRows(list);
  const last = useMemo(() => lastTurn(messages), [messages]);
  const keys = useMemo(() => messages.map(rowKey), [messages]);
  // The last stand-in carries the row about the older messages' read, drawn wherever it is.
  const noticeRow = notice === null ? -1 : unloadedCount(messages) - 1;

  const pinned = useMemo(() => {
    const rows = [messages.length - 1, noticeRow];
    messages.forEach((message, index) => {
      if (STREAMING_MEMBER in message) rows.push(index);
    });
    if (focusedKey !== null) rows.push(keys.indexOf(focusedKey));
    if (selected) {
      const [from, to] = [keys.indexOf(selected[0]), keys.indexOf(selected[1])].sort(
        (a, b) => a - b,
      );
      if (from >= 0) for (let i = from; i <= to; i++) rows.push(i);
    }
    return rows;
  }, [messages, keys, focusedKey, selected, noticeRow]);

  const { runs, offsets, measure, follow, reveal, visibleRows } = useRowWindow(
    area,
    list,
    keys,
    pinned,
  );

  // The best search hit is shown once per search and per opening of the conversation (its
  // records loaded anew); any other change of the messages shows the end of the conversation.
  const hitShown = useRef<{ hits: readonly (string | number)[]; first: MessageRecord } | null>(
    null,
  );
  const placed = useRef<readonly MessageRecord[] | null>(null);
  useLayoutEffect(() => {
    const box = area.current;
    if (!box || messages.length === 0) return;
    // Older messages read in place of their space are the same opening, not a change.
    const filled = placed.current !== null && olderFilledIn(placed.current, messages);
    const earlier = hitShown.current;
    if (filled && earlier && earlier.first === placed.current?.[0]) {
      hitShown.current = { hits: earlier.hits, first: messages[0] };
    }
    const shown = hitShown.current;
    if (hits.length > 0 && (shown?.hits !== hits || shown.first !== messages[0])) {
      const index = hits
        .map((id) => messages.findIndex((m) => m.message_id === id))
        .find((found) => found >= 0);
      if (index !== undefined) {
        hitShown.current = { hits, first: messages[0] };
        placed.current = messages;
        reveal(index);
        return;
      }
    }
    if (placed.current === messages) return;
    placed.current = messages;
    if (filled) {
      // The rows around the view were stand-ins a moment ago: the anchor taken before stays.
      follow(true);
      return;
    }
    const rows = box.querySelectorAll<HTMLElement>('.message-row');
    const lastRow = rows[rows.length - 1];
    box.scrollTop = scrollTarget(box.scrollHeight, box.clientHeight, lastRow?.offsetHeight ?? 0);
    follow();
  }, [messages, hits, reveal, follow]);

  // The window's find marks only what is drawn: a match far from view is brought to it.
  const latestMessages = useRef(messages);
  useLayoutEffect(() => {
    latestMessages.current = messages;
  }, [messages]);
  useEffect(() => {
    const words = keywordWords(keyword);
    if (words.length === 0) return;
    const matching = messagesMatching(latestMessages.current, words);
    const inView = visibleRows();
    if (matching.some((index) => index >= inView.start && index < inView.end)) return;
    const nearest = nearestRow(matching, inView);
    if (nearest >= 0) reveal(nearest);
  }, [keyword, visibleRows, reveal]);

  // Handed to every row as is: the service's answer is awaited here, and a refusal puts the
  // state back.
  const onToggleCollapse = useCallback(
    (message: MessageRecord) => {
      if (message.message_id === undefined) return;
      const previous = Boolean(message.is_collapse);
      const message_id = message.message_id;
      // Shown at once; put back if the service does not store it.
      dispatch(updateCollapseState({ message_id, is_collapse: !previous }));
      void dispatch(toggleCollapseMessage({ message_id, is_collapse: !previous })).then(
        (outcome) => {
          if (!toggleCollapseMessage.rejected.match(outcome)) return;
          console.error('折叠消息失败:', outcome.payload);
          dispatch(updateCollapseState({ message_id, is_collapse: previous }));
        },
      );
    },
    [dispatch],
  );

  const onToggleReasoning = useCallback((message: MessageRecord) => {
    const key = String(message.message_id);
    setExpandedReasoning((open) => ({ ...open, [key]: !open[key] }));
  }, []);

  const onFocus = (event: FocusEvent) => setFocusedKey(rowKeyOf(list.current, event.target));
  const onBlur = (event: FocusEvent) => {
    if (!rowKeyOf(list.current, event.relatedTarget)) setFocusedKey(null);
  };

  const drawRow = (index: number) => {
    const message = messages[index];
    if (UNLOADED_MEMBER in message) {
      // Space for an older message still being read, at the height assumed for it.
      const height = offsets[index + 1] - offsets[index];
      if (notice !== null && index === noticeRow) {
        return (
          <div
            key={keys[index]}
            data-unloaded="true"
            className="flex items-end justify-center"
            style={{ height }}
          >
            <OlderMessagesNotice
              notice={notice}
              onRetry={() => void dispatch(retryOlderMessages())}
            />
          </div>
        );
      }
      return <div key={keys[index]} data-unloaded="true" aria-hidden="true" style={{ height }} />;
    }
    const isAnswer = message.role !== 'user';
    const question = last.question;
    return (
      <div key={keys[index]} ref={measure} data-row-key={keys[index]} className="flow-root">
        <MessageRow
          message={message}
          keyword={keyword}
          isHit={message.message_id !== undefined && hits.includes(message.message_id)}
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
      </div>
    );
  };

  const gap = (from: number, to: number) =>
    to > from && (
      <div key={`gap-${from}`} aria-hidden="true" style={{ height: offsets[to] - offsets[from] }} />
    );

  // One flat list, so that a row keeps its element when the runs around it change.
  const drawn: ReactNode[] = [];
  let end = 0;
  for (const run of runs) {
    drawn.push(gap(end, run.start));
    for (let index = run.start; index < run.end; index++) drawn.push(drawRow(index));
    end = run.end;
  }
  drawn.push(gap(end, messages.length));

  return (
    <div
      ref={area}
      className="message-area flex-1 overflow-x-hidden overflow-y-auto p-4 [overflow-anchor:none]"
      data-testid="message-area"
      data-chat-id={activeChatId === null ? undefined : String(activeChatId)}
      data-messages={messages.length}
    >
      <div ref={list} className="py-1" onFocus={onFocus} onBlur={onBlur}>
        {drawn}
      </div>
    </div>
  );
}
