import toast from 'react-hot-toast';
import { errorMessage } from '../core/request';
import { postService } from '../core/serviceCall';
import { createAppAsyncThunk } from '../core/thunk';
import { addTab, setActiveViewId, updateTabIcon, updateTabTitle } from '../core/uiSlice';
import {
  CHAT_PATHS,
  loadMessages,
  searchChats,
  type ContentPart,
  type RequestMessage,
} from './chatCalls';
import { streamChatAnswer } from './chatStream';
import {
  addAssistantMessage,
  addChatToHistory,
  addFavorite,
  addMessage,
  deleteChatFromHistory,
  markChatAsRead,
  markChatAsUnread,
  removeFavorite,
  setActiveChatId,
  setHighlightedMessageIds,
  setMessages,
  setSearchResults,
  setDocumentHits,
  settleStreamingAnswer,
  STREAMING_MEMBER,
  answerRecord,
  updateChatFavoriteStatus,
  updateChatModel as updateChatModelLocally,
  updateChatTitle,
  updateStreamingAnswer,
  unloadedRecords,
  type ChatId,
  type ChatSummary,
  type MessageRecord,
} from './chatSlice';
import { escapeHtml } from './escapeHtml';
import { loadOlderMessages } from './olderMessagesRead';
import { documentHitsOf, SEARCH_SCORE_THRESHOLD } from './sidebar/documentHits';
import { DEFAULT_MODEL_NAME, DEFAULT_MODEL_TYPE } from './defaultModel';
import { DRAFT_MEMBER, type Draft } from './lastTurn';
import type { ChosenModel } from './modelAvailability';
import type { SendEnd } from './sendPlan';
import { cutOffHtml, growingHtml, hasArrived, type StreamedAnswer } from './streamedAnswer';

// The conversation operations: the only code that talks to the service about conversations.
// Each one settles; none throws into its caller.

// The list loads live beside the slice, which reacts to them by their action creators.
export { loadChatHistory, loadFavoriteChats } from './chatLists';

/** Read first when a conversation is opened: enough to fill the view and the turn actions. */
const FIRST_PAGE = 40;

/**
 * Opens a conversation from its end: its newest messages are shown at once, with sized space
 * for the older ones, which are read next.
 */
export const selectChat = createAppAsyncThunk(
  'chat/selectChat',
  async (chat_id: ChatId, { dispatch, rejectWithValue }) => {
    try {
      const loaded = await loadMessages(chat_id, { limit: FIRST_PAGE });
      const first = loaded.records[0]?.message_idx;
      const older =
        loaded.count !== undefined && typeof first === 'number'
          ? loaded.count - loaded.records.length
          : 0;
      dispatch(setActiveChatId(chat_id));
      dispatch(
        setMessages(older > 0 ? [...unloadedRecords(older), ...loaded.records] : loaded.records),
      );
      dispatch(markChatAsRead(chat_id));
      if (older > 0 && typeof first === 'number') {
        void dispatch(loadOlderMessages({ chat_id, before_idx: first }));
      }
      return {
        chat_id,
        messages: loaded.records,
        model_name: loaded.model_name,
        model_type: loaded.model_type,
      };
    } catch (error) {
      return rejectWithValue(errorMessage(error) || '加载会话失败');
    }
  },
);

function hasContent(record: MessageRecord): boolean {
  const { content } = record;
  if (content === undefined || content === null || content === '') return false;
  return !(Array.isArray(content) && content.length === 0);
}

export interface SendMessageArgs {
  chat_id: ChatId | null;
  messageContent: ContentPart[];
  messageText: string;
  signal?: AbortSignal;
  /** What the composer held, kept on the user's record so the question can be sent again. */
  draft?: Draft;
}

export type SendOutcome = SendEnd;

/** How often at most a growing answer is drawn again; the first piece is drawn at once. */
const GROWING_ANSWER_INTERVAL_MS = 50;

let streamCount = 0;

/** The record of an answer that ended before it was complete, as far as it arrived. */
function cutOffRecord(answer: StreamedAnswer): MessageRecord {
  return {
    role: 'assistant',
    message_html: cutOffHtml(answer),
    reasoning_content: answer.reasoning,
  };
}

export const sendMessage = createAppAsyncThunk(
  'chat/sendMessage',
  async (
    { chat_id, messageContent, messageText, signal, draft }: SendMessageArgs,
    { dispatch, getState, rejectWithValue },
  ): Promise<SendOutcome | ReturnType<typeof rejectWithValue>> => {
    const before = getState().chat;
    const summary =
      chat_id === null ? undefined : before.chatHistory.find((c) => c.chat_id === chat_id);
    if (!summary || chat_id === null) return rejectWithValue('没有打开的会话');
    const model = summary.model_name || DEFAULT_MODEL_NAME;

    const newMessage: RequestMessage = { content: messageContent, role: 'user' };
    dispatch(
      addMessage(
        draft
          ? { message_html: messageText, role: 'user', [DRAFT_MEMBER]: draft }
          : { message_html: messageText, role: 'user' },
      ),
    );
    // The answer's row is there at once and grows as the answer arrives.
    const streamId = `stream-${++streamCount}`;
    dispatch(addMessage({ role: 'assistant', message_html: '', [STREAMING_MEMBER]: streamId }));
    const context = before.messages.filter(hasContent) as unknown as RequestMessage[];

    let shownAt = -Infinity;
    let waiting: StreamedAnswer | null = null;
    let timer: ReturnType<typeof setTimeout> | undefined;
    const show = () => {
      timer = undefined;
      if (!waiting) return;
      dispatch(
        updateStreamingAnswer({
          streamId,
          message_html: growingHtml(waiting),
          reasoning_content: waiting.reasoning,
        }),
      );
      waiting = null;
      shownAt = Date.now();
    };
    const { answer, cancelled } = await streamChatAnswer(
      { model, messages: [...context, newMessage], stream: true, chat_id },
      (grown) => {
        waiting = grown;
        const wait = GROWING_ANSWER_INTERVAL_MS - (Date.now() - shownAt);
        if (wait <= 0) show();
        else timer ??= setTimeout(show, wait);
      },
      signal,
    );
    clearTimeout(timer);
    const settle = (record: MessageRecord | null) =>
      dispatch(settleStreamingAnswer({ streamId, record }));
    const stillShown = () => getState().chat.messages.some((m) => m[STREAMING_MEMBER] === streamId);

    const reply = answer.reply;
    if (reply && reply.Status === 200) {
      // The answer belongs to the conversation it names, whatever is open by now.
      const answeredId = reply.chat_id ?? chat_id;
      const record = answerRecord({ ...reply, ReasonContent: reply.ReasonContent ?? '' });
      let result: SendOutcome;
      if (getState().chat.activeChatId !== answeredId) {
        settle(null);
        dispatch(markChatAsUnread(answeredId));
        result = 'unread';
      } else if (stillShown()) {
        settle(record);
        result = 'answered';
      } else {
        dispatch(addAssistantMessage({ ...reply, ReasonContent: reply.ReasonContent ?? '' }));
        result = 'answered';
      }
      // A stored answer that the vendor cut off: say why it stops where it does.
      if (answer.failure) toast.error(answer.failure);
      if (reply.new_title && reply.new_title !== summary.chat_title) {
        await dispatch(renameChatTitle({ chat_id: answeredId, newTitle: reply.new_title }));
      }
      return result;
    }
    // What arrived stays, marked as cut off; the service keeps the same.
    if (hasArrived(answer)) {
      settle(cutOffRecord(answer));
      if (!cancelled) toast.error(answer.failure ?? '请求失败');
      return 'cutOff';
    }
    settle(null);
    if (cancelled) return 'cancelled';
    toast.error(answer.failure ?? '请求失败');
    return 'failed';
  },
);

export const handleCreateChat = createAppAsyncThunk(
  'chat/handleCreateChat',
  async (arg: { title?: string; content?: unknown[] } | void, { dispatch, rejectWithValue }) => {
    const title = arg?.title ?? '新对话';
    const content = arg?.content ?? [];
    let chat_id: ChatId;
    try {
      const reply = await postService(
        CHAT_PATHS.addChat,
        { chat_title: title, chat_content: content, is_open: 0, is_favorite: 0 },
        '创建新对话失败',
      );
      chat_id = reply.chat_id as ChatId;
    } catch (error) {
      toast.error('创建新对话失败，请稍后重试');
      return rejectWithValue(errorMessage(error) || '创建新对话失败');
    }
    dispatch(addTab({ id: chat_id, title, content, type: 'ai', model_type: DEFAULT_MODEL_TYPE }));
    dispatch(addChatToHistory({ chat_id, chat_title: title, is_favorite: 0 }));
    dispatch(setActiveChatId(chat_id));
    dispatch(setMessages(content as MessageRecord[]));
    dispatch(
      updateChatModelLocally({
        chat_id,
        model_name: DEFAULT_MODEL_NAME,
        model_type: DEFAULT_MODEL_TYPE,
      }),
    );
    dispatch(setActiveViewId(chat_id));
    return chat_id;
  },
);

/**
 * Starts a conversation for a message typed on the empty chat page: "新对话" with the model the
 * page shows. Rejected, with its toast shown, when the conversation or its model could not be
 * stored, so the message is not sent to a conversation with another model.
 */
export const startConversation = createAppAsyncThunk(
  'chat/startConversation',
  async (model: ChosenModel, { dispatch, rejectWithValue }) => {
    const created = await dispatch(handleCreateChat({}));
    if (!handleCreateChat.fulfilled.match(created)) {
      return rejectWithValue(String(created.payload ?? '创建新对话失败'));
    }
    const chat_id = created.payload;
    if (model.model_name !== DEFAULT_MODEL_NAME || model.model_type !== DEFAULT_MODEL_TYPE) {
      const stored = await dispatch(updateChatModel({ chat_id, ...model }));
      if (!updateChatModel.fulfilled.match(stored)) {
        toast.error('更新模型失败，请稍后重试');
        return rejectWithValue(String(stored.payload ?? '更新模型失败'));
      }
    }
    return chat_id;
  },
);

export const removeChat = createAppAsyncThunk(
  'chat/removeChat',
  async (chat_id: ChatId, { dispatch, getState }) => {
    try {
      const reply = await postService(CHAT_PATHS.deleteChat, { chat_id }, '删除会话失败');
      dispatch(deleteChatFromHistory(chat_id));
      if (getState().chat.activeChatId === chat_id) {
        dispatch(setActiveChatId(null));
        dispatch(setMessages([]));
      }
      toast.success(reply.Message || '会话已删除');
      return { chat_id, removed: true };
    } catch (error) {
      toast.error(errorMessage(error) || '删除会话失败');
      return { chat_id, removed: false };
    }
  },
);

function currentTitle(
  lists: { chatHistory: ChatSummary[]; favorites: ChatSummary[] },
  chat_id: ChatId,
) {
  // The history is the reference; a conversation only listed as a favourite still has a title.
  return (
    lists.chatHistory.find((c) => c.chat_id === chat_id)?.chat_title ??
    lists.favorites.find((c) => c.chat_id === chat_id)?.chat_title
  );
}

export const renameChatTitle = createAppAsyncThunk(
  'chat/renameChatTitle',
  async ({ chat_id, newTitle }: { chat_id: ChatId; newTitle: string }, { dispatch, getState }) => {
    const previous = currentTitle(getState().chat, chat_id);
    try {
      const reply = await postService(
        CHAT_PATHS.rename,
        { chat_id, chat_title: newTitle },
        '重命名失败',
      );
      dispatch(updateChatTitle({ chat_id, newTitle }));
      dispatch(updateTabTitle({ id: chat_id, newTitle }));
      toast.success(reply.Message || '重命名成功');
      return { chat_id, title: newTitle, renamed: true };
    } catch (error) {
      if (previous !== undefined) {
        dispatch(updateChatTitle({ chat_id, newTitle: previous }));
        dispatch(updateTabTitle({ id: chat_id, newTitle: previous }));
      }
      toast.error(errorMessage(error) || '重命名失败');
      return { chat_id, title: previous, renamed: false };
    }
  },
);

export const handleFavoriteChat = createAppAsyncThunk(
  'chat/handleFavoriteChat',
  async (
    { chat_id, chat_title, status }: { chat_id: ChatId; chat_title: string; status: 0 | 1 },
    { dispatch, getState, rejectWithValue },
  ) => {
    try {
      await postService(CHAT_PATHS.setFavorite, { chat_id, is_favorite: status }, '操作失败');
    } catch (error) {
      const message = errorMessage(error) || '操作失败';
      toast.error(message);
      return rejectWithValue(message);
    }
    if (status === 1) {
      const summary = getState().chat.chatHistory.find((c) => c.chat_id === chat_id);
      dispatch(
        addFavorite({
          chat_id,
          chat_title,
          is_favorite: 1,
          model_name: summary ? summary.model_name : DEFAULT_MODEL_NAME,
          model_type: summary ? summary.model_type : DEFAULT_MODEL_TYPE,
        }),
      );
    } else {
      dispatch(removeFavorite(chat_id));
    }
    dispatch(updateChatFavoriteStatus({ chat_id, is_favorite: status }));
    return { chat_id, status };
  },
);

export const updateChatModel = createAppAsyncThunk(
  'chat/updateChatModel',
  async (
    {
      chat_id,
      model_name,
      model_type,
    }: { chat_id: ChatId; model_name: string; model_type: string },
    { dispatch, rejectWithValue },
  ) => {
    try {
      await postService(CHAT_PATHS.setModel, { chat_id, model_name, model_type }, '更新模型失败');
    } catch (error) {
      const message = errorMessage(error) || '更新模型失败';
      console.error('更新模型失败:', message);
      return rejectWithValue(message);
    }
    dispatch(updateTabIcon({ id: chat_id, model_type }));
    dispatch(updateChatModelLocally({ chat_id, model_name, model_type }));
    return { chat_id, model_name, model_type };
  },
);

/**
 * The local record that shows a search in the open conversation's list. The query is escaped:
 * it is shown as HTML, and pasted text must not become markup or script.
 */
function searchRecord(query: string, now: number): MessageRecord {
  return {
    message_html: `<p><strong>搜索：</strong>${escapeHtml(query)}</p>`,
    role: 'user',
    message_id: `search-${now}`,
    is_collapse: false,
  };
}

export const performSearch = createAppAsyncThunk(
  'chat/performSearch',
  async (query: string | undefined, { dispatch, rejectWithValue }) => {
    if (!query || !query.trim()) {
      dispatch(setSearchResults([]));
      dispatch(setDocumentHits([]));
      dispatch(setHighlightedMessageIds({}));
      return [];
    }
    dispatch(addMessage(searchRecord(query, Date.now())));
    const outcome = await searchChats(query);
    if (!outcome.ok) {
      toast.error(outcome.text);
      dispatch(setSearchResults([]));
      dispatch(setDocumentHits([]));
      dispatch(setHighlightedMessageIds({}));
      return [];
    }
    try {
      const matches = outcome.value?.matches;
      if (!Array.isArray(matches)) throw new Error('');
      const kept = matches.filter((m) => Number(m.score) > SEARCH_SCORE_THRESHOLD);
      const ids = kept.map((m) => m.metadata.chat_id);
      const highlights: Record<string, (string | number)[]> = {};
      for (const match of kept) {
        const key = String(match.metadata.chat_id);
        (highlights[key] ??= []).push(match.metadata.message_id);
      }
      dispatch(setSearchResults(ids));
      dispatch(setDocumentHits(documentHitsOf(outcome.value?.document_matches)));
      dispatch(setHighlightedMessageIds(highlights));
      return ids;
    } catch (error) {
      const message = errorMessage(error) || '搜索失败，请稍后重试';
      toast.error(message);
      dispatch(setSearchResults([]));
      dispatch(setDocumentHits([]));
      return rejectWithValue(message);
    }
  },
);

export const toggleCollapseMessage = createAppAsyncThunk(
  'chat/toggleCollapseMessage',
  async (
    { message_id, is_collapse }: { message_id: string | number; is_collapse: boolean },
    { rejectWithValue },
  ) => {
    try {
      await postService(CHAT_PATHS.collapse, { message_id, is_collapse }, '更新折叠状态失败');
      return { message_id, is_collapse };
    } catch (error) {
      return rejectWithValue(errorMessage(error) || '更新折叠状态失败');
    }
  },
);
