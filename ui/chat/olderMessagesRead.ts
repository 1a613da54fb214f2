import { errorMessage, RequestError } from '../core/request';
import { createAppAsyncThunk } from '../core/thunk';
import { loadMessages } from './chatCalls';
import {
  fillOlderMessages,
  olderReadFailed,
  olderReadStarted,
  unloadedCount,
  type ChatId,
} from './chatSlice';

// Reading the older messages of a conversation opened from its end, in the background, and
// again when the reader asks after a failure.

/** How long a failed read on opening waits before its one quiet second try. */
export const OLDER_RETRY_DELAY_MS = 1500;

/**
 * Whether a failure may pass by itself: no connection or an HTTP 5xx on the way (the service
 * restarting, a proxy). A reply the service gave (a refusal, a sign-in that ended) is its answer
 * and is not asked again unbidden.
 */
function mayPass(error: unknown): boolean {
  const cause = error instanceof Error ? error.cause : undefined;
  if (!(cause instanceof RequestError)) return false;
  return cause.code === 'ERR_NETWORK' || (cause.status !== undefined && cause.status >= 500);
}

const pause = (ms: number) => new Promise<void>((resolve) => setTimeout(resolve, ms));

/**
 * Reads the messages before `before_idx` and puts them in place of their stand-ins. A read on
 * opening that fails on the way is tried once more after a short pause; any other failure, or a
 * reply that does not fit the stand-ins, leaves the read failed for the list to offer again.
 */
export const loadOlderMessages = createAppAsyncThunk(
  'chat/loadOlderMessages',
  async (
    {
      chat_id,
      before_idx,
      asked = false,
    }: { chat_id: ChatId; before_idx: number; asked?: boolean },
    { dispatch, getState, requestId, rejectWithValue },
  ) => {
    dispatch(olderReadStarted({ chat_id, read: requestId, asked }));
    // Still the latest read, for the conversation that is open.
    const current = () => {
      const { olderRead, activeChatId } = getState().chat;
      return olderRead?.read === requestId && activeChatId === chat_id;
    };
    let tried = 0;
    for (;;) {
      tried++;
      try {
        const loaded = await loadMessages(chat_id, { before_idx });
        dispatch(fillOlderMessages({ chat_id, records: loaded.records }));
        // Filling ends the read; one still open was not taken.
        if (current()) dispatch(olderReadFailed({ read: requestId }));
        return loaded.records.length;
      } catch (error) {
        if (!asked && tried === 1 && mayPass(error) && current()) {
          await pause(OLDER_RETRY_DELAY_MS);
          if (current()) continue;
        }
        dispatch(olderReadFailed({ read: requestId }));
        return rejectWithValue(errorMessage(error) || '加载较早的消息失败');
      }
    }
  },
);

/** Reads the open conversation's older messages again, when some are still waiting. */
export const retryOlderMessages = createAppAsyncThunk(
  'chat/retryOlderMessages',
  async (_: void, { dispatch, getState }) => {
    const { activeChatId, messages } = getState().chat;
    const waiting = unloadedCount(messages);
    const before_idx = messages[waiting]?.message_idx;
    if (activeChatId === null || waiting === 0 || typeof before_idx !== 'number') return;
    await dispatch(loadOlderMessages({ chat_id: activeChatId, before_idx, asked: true }));
  },
);
