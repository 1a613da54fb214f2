import { createSlice, type PayloadAction } from '@reduxjs/toolkit';
import { loadChatHistory, loadFavoriteChats } from './chatLists';

export type ChatId = string | number;

/** A conversation summary as the service sends it; every field is kept. */
export interface ChatSummary {
  chat_id: ChatId;
  chat_title: string;
  model_name?: string;
  model_type?: string;
  is_favorite?: number;
  [field: string]: unknown;
}

/** One message of the open conversation, oldest first. */
export interface MessageRecord {
  role: 'user' | 'assistant';
  message_html: string;
  message_id?: string | number;
  message_idx?: number;
  is_collapse?: boolean | number;
  reasoning_content?: string;
  content?: unknown;
  [field: string]: unknown;
}

/** The envelope of a chat call. */
export interface ChatReply {
  Result?: string;
  ReasonContent?: string;
  message_id?: string | number;
  message_idx?: number;
  is_collapse?: boolean | number;
  chat_id?: ChatId;
  new_title?: string;
  [field: string]: unknown;
}

/**
 * The member of the record that stands for an answer still arriving; its value names the send.
 * Such a record has no `message_id` and is never sent back as context.
 */
export const STREAMING_MEMBER = 'streaming_answer';

/**
 * The member of a record that stands for an older message not read yet: the list shows sized
 * space for it until the record itself arrives (fillOlderMessages).
 */
export const UNLOADED_MEMBER = 'unloaded_message';

/** Stand-ins for the `count` oldest messages of a conversation opened from its end. */
export function unloadedRecords(count: number): MessageRecord[] {
  return Array.from({ length: count }, () => ({
    role: 'assistant',
    message_html: '',
    [UNLOADED_MEMBER]: true,
  }));
}

/** How many stand-ins lead the list. */
export function unloadedCount(messages: readonly MessageRecord[]): number {
  let count = 0;
  while (count < messages.length && messages[count][UNLOADED_MEMBER] === true) count++;
  return count;
}

/**
 * The read of the open conversation's older messages, from its start until they are in place.
 * `quiet` is the read on opening, which shows nothing; `asked` a read again at the user's
 * request, shown as loading; `failed` is shown with a way to read them again.
 */
interface OlderRead {
  chat_id: ChatId;
  /** Names one read: the outcome of a read that another has replaced is ignored. */
  read: string;
  status: 'quiet' | 'asked' | 'failed';
}

/** The record of an answer as its envelope gives it. */
export function answerRecord(reply: ChatReply): MessageRecord {
  return {
    message_html: reply.Result ?? '',
    message_id: reply.message_id,
    message_idx: reply.message_idx,
    is_collapse: reply.is_collapse,
    reasoning_content: reply.ReasonContent,
    role: 'assistant',
  };
}

function streamingIndex(state: ChatState, streamId: string): number {
  return state.messages.findIndex((m) => m[STREAMING_MEMBER] === streamId);
}

/** A document a search found: shown beside the conversations, it opens in the notes. */
export interface DocumentHit {
  view_id: number;
  name: string;
  score: number;
}

export interface ChatState {
  chatHistory: ChatSummary[];
  favorites: ChatSummary[];
  messages: MessageRecord[];
  activeChatId: ChatId | null;
  isConfirmOpen: boolean;
  deleteChatId: ChatId | null;
  isRenameOpen: boolean;
  renameChatId: ChatId | null;
  currentChatName: string;
  isModelDialogOpen: boolean;
  activeMenu: string | null;
  searchResults: ChatId[];
  /** The documents the last search found, best first. */
  documentHits: DocumentHit[];
  unreadMessages: Record<string, boolean>;
  highlightedMessageIds: Record<string, (string | number)[]>;
  olderRead: OlderRead | null;
}

export const initialChatState: ChatState = {
  chatHistory: [],
  favorites: [],
  messages: [],
  activeChatId: null,
  isConfirmOpen: false,
  deleteChatId: null,
  isRenameOpen: false,
  renameChatId: null,
  currentChatName: '',
  isModelDialogOpen: false,
  activeMenu: null,
  searchResults: [],
  documentHits: [],
  unreadMessages: {},
  highlightedMessageIds: {},
  olderRead: null,
};

function bothLists(state: ChatState, chatId: ChatId): ChatSummary[] {
  return [...state.chatHistory, ...state.favorites].filter((c) => c.chat_id === chatId);
}

const chatSlice = createSlice({
  name: 'chat',
  initialState: initialChatState,
  reducers: {
    setMessages(state, action: PayloadAction<MessageRecord[]>) {
      state.messages = action.payload;
    },
    /**
     * Puts the older messages in place of their stand-ins, when the conversation they were read
     * for is still open and still waits for exactly that many.
     */
    fillOlderMessages(state, action: PayloadAction<{ chat_id: ChatId; records: MessageRecord[] }>) {
      const { chat_id, records } = action.payload;
      if (state.activeChatId !== chat_id) return;
      if (unloadedCount(state.messages) !== records.length) return;
      state.messages.splice(0, records.length, ...records);
      state.olderRead = null;
    },
    olderReadStarted(
      state,
      action: PayloadAction<{ chat_id: ChatId; read: string; asked: boolean }>,
    ) {
      const { chat_id, read, asked } = action.payload;
      state.olderRead = { chat_id, read, status: asked ? 'asked' : 'quiet' };
    },
    /** Marks the read failed, when it is still the latest one. */
    olderReadFailed(state, action: PayloadAction<{ read: string }>) {
      if (state.olderRead?.read === action.payload.read) state.olderRead.status = 'failed';
    },
    addMessage(state, action: PayloadAction<MessageRecord>) {
      state.messages.push(action.payload);
    },
    addAssistantMessage(state, action: PayloadAction<ChatReply>) {
      state.messages.push(answerRecord(action.payload));
    },
    /** Shows more of an answer still arriving, if its record is still in the list. */
    updateStreamingAnswer(
      state,
      action: PayloadAction<{ streamId: string; message_html: string; reasoning_content: string }>,
    ) {
      const index = streamingIndex(state, action.payload.streamId);
      if (index < 0) return;
      state.messages[index].message_html = action.payload.message_html;
      state.messages[index].reasoning_content = action.payload.reasoning_content;
    },
    /** Puts the answer's final record in place of the growing one, or removes that (null). */
    settleStreamingAnswer(
      state,
      action: PayloadAction<{ streamId: string; record: MessageRecord | null }>,
    ) {
      const index = streamingIndex(state, action.payload.streamId);
      if (index < 0) return;
      if (action.payload.record) state.messages[index] = action.payload.record;
      else state.messages.splice(index, 1);
    },
    setActiveChatId(state, action: PayloadAction<ChatId | null>) {
      state.activeChatId = action.payload;
    },
    updateChatTitle(state, action: PayloadAction<{ chat_id: ChatId; newTitle: string }>) {
      for (const chat of bothLists(state, action.payload.chat_id)) {
        chat.chat_title = action.payload.newTitle;
      }
    },
    addChatToHistory(state, action: PayloadAction<ChatSummary>) {
      state.chatHistory.unshift(action.payload);
    },
    deleteChatFromHistory(state, action: PayloadAction<ChatId>) {
      state.chatHistory = state.chatHistory.filter((c) => c.chat_id !== action.payload);
      state.favorites = state.favorites.filter((c) => c.chat_id !== action.payload);
    },
    addFavorite(state, action: PayloadAction<ChatSummary>) {
      state.favorites.unshift(action.payload);
    },
    removeFavorite(state, action: PayloadAction<ChatId>) {
      state.favorites = state.favorites.filter((c) => c.chat_id !== action.payload);
    },
    updateChatFavoriteStatus(
      state,
      action: PayloadAction<{ chat_id: ChatId; is_favorite: number }>,
    ) {
      for (const chat of bothLists(state, action.payload.chat_id)) {
        chat.is_favorite = action.payload.is_favorite;
      }
    },
    toggleMenu(state, action: PayloadAction<{ chat_id: ChatId; listType: string }>) {
      const key = `${action.payload.listType}-${action.payload.chat_id}`;
      state.activeMenu = state.activeMenu === key ? null : key;
    },
    closeMenu(state) {
      state.activeMenu = null;
    },
    openConfirmDialog(state, action: PayloadAction<ChatId>) {
      state.isConfirmOpen = true;
      state.deleteChatId = action.payload;
    },
    closeConfirmDialog(state) {
      state.isConfirmOpen = false;
      state.deleteChatId = null;
    },
    openRenameDialog(state, action: PayloadAction<{ chat_id: ChatId; currentChatName: string }>) {
      state.isRenameOpen = true;
      state.renameChatId = action.payload.chat_id;
      state.currentChatName = action.payload.currentChatName;
    },
    closeRenameDialog(state) {
      state.isRenameOpen = false;
      state.renameChatId = null;
      state.currentChatName = '';
    },
    openModelDialog(state) {
      state.isModelDialogOpen = true;
    },
    closeModelDialog(state) {
      state.isModelDialogOpen = false;
    },
    updateChatModel(
      state,
      action: PayloadAction<{ chat_id: ChatId; model_name: string; model_type: string }>,
    ) {
      for (const chat of bothLists(state, action.payload.chat_id)) {
        chat.model_name = action.payload.model_name;
        chat.model_type = action.payload.model_type;
      }
    },
    setSearchResults(state, action: PayloadAction<ChatId[]>) {
      state.searchResults = action.payload;
    },
    setDocumentHits(state, action: PayloadAction<DocumentHit[]>) {
      state.documentHits = action.payload;
    },
    setHighlightedMessageIds(state, action: PayloadAction<Record<string, (string | number)[]>>) {
      state.highlightedMessageIds = action.payload;
    },
    markChatAsUnread(state, action: PayloadAction<ChatId>) {
      state.unreadMessages[String(action.payload)] = true;
    },
    markChatAsRead(state, action: PayloadAction<ChatId>) {
      delete state.unreadMessages[String(action.payload)];
    },
    updateCollapseState(
      state,
      action: PayloadAction<{ message_id: string | number; is_collapse: boolean | number }>,
    ) {
      for (const message of state.messages) {
        if (message.message_id === action.payload.message_id) {
          message.is_collapse = action.payload.is_collapse;
        }
      }
    },
  },
  extraReducers: (builder) => {
    builder
      .addCase(loadChatHistory.fulfilled, (state, action) => {
        state.chatHistory = action.payload;
      })
      .addCase(loadFavoriteChats.fulfilled, (state, action) => {
        state.favorites = action.payload;
      });
  },
});

export const {
  setMessages,
  fillOlderMessages,
  olderReadStarted,
  olderReadFailed,
  addMessage,
  addAssistantMessage,
  updateStreamingAnswer,
  settleStreamingAnswer,
  setActiveChatId,
  updateChatTitle,
  addChatToHistory,
  deleteChatFromHistory,
  addFavorite,
  removeFavorite,
  updateChatFavoriteStatus,
  toggleMenu,
  closeMenu,
  openConfirmDialog,
  closeConfirmDialog,
  openRenameDialog,
  closeRenameDialog,
  openModelDialog,
  closeModelDialog,
  updateChatModel,
  setSearchResults,
  setDocumentHits,
  setHighlightedMessageIds,
  markChatAsUnread,
  markChatAsRead,
  updateCollapseState,
} = chatSlice.actions;

export default chatSlice.reducer;
