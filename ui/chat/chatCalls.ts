import { serviceUrl } from '../core/config';
import { errorMessage, request } from '../core/request';
import { postService } from '../core/serviceCall';
import type { ChatId, ChatSummary, MessageRecord } from './chatSlice';

// The conversation calls of the service. The search hands failures back as results so its
// operation can decide what the user sees; the chat call itself is in chatStream.ts.

export const CHAT_PATHS = {
  addChat: '/api/vip/lumo_chat/add_chat',
  history: '/api/vip/lumo_chat/get_chat_history',
  favorites: '/api/vip/lumo_chat/get_favorite_chats',
  messages: '/api/vip/lumo_chat/get_chat_messages_html_by_id',
  deleteChat: '/api/vip/lumo_chat/delete_chat_history',
  rename: '/api/vip/lumo_chat/rename_chat',
  setModel: '/api/vip/lumo_chat/update_chat_model',
  setFavorite: '/api/vip/lumo_chat/set_favorite_by_chat_id',
  collapse: '/api/vip/lumo_chat/collapse_message',
  chat: '/api/vip/ai/chats',
  query: '/api/vip/ai/query',
} as const;

export interface ContentPart {
  type: 'text' | 'image_url' | 'document';
  text?: string;
  image_url?: { url: string };
  /** A note of the user's, read by the service. */
  document_id?: number;
}

export interface RequestMessage {
  content: ContentPart[] | string;
  role: string;
  [field: string]: unknown;
}

export interface ChatRequest {
  model: string;
  messages: RequestMessage[];
  /** True: the answer comes as a line stream (chatStream.ts). */
  stream: boolean;
  chat_id: ChatId;
}

export type CallOutcome<T> = { ok: true; value: T } | { ok: false; text: string };

interface SearchMatch {
  score: number;
  metadata: { chat_id: ChatId; message_id: string | number; [field: string]: unknown };
}

/** A document found by its text; the service lists these apart from the messages' matches. */
interface DocumentMatch {
  score: number;
  metadata: { view_id: number; name: string; [field: string]: unknown };
}

export interface SearchResult {
  matches?: SearchMatch[];
  document_matches?: DocumentMatch[];
}

/** The search call over messages and documents: its `Result`, or the failure text. */
export async function searchChats(keyword: string): Promise<CallOutcome<SearchResult | undefined>> {
  try {
    const reply = await request(serviceUrl(CHAT_PATHS.query), {
      method: 'POST',
      body: JSON.stringify({ keyword }),
    });
    if (reply.Status === 200) {
      return { ok: true, value: reply.Result as SearchResult | undefined };
    }
    return { ok: false, text: `请求失败: 状态码 ${String(reply.Status)}` };
  } catch (error) {
    return { ok: false, text: `请求过程中发生错误: ${errorMessage(error)}` };
  }
}

function listOf(value: unknown): ChatSummary[] {
  return Array.isArray(value) ? (value as ChatSummary[]) : [];
}

/** Conversation summaries of the history; logs and rethrows a failure. */
export async function listHistory(): Promise<ChatSummary[]> {
  try {
    const reply = await postService(CHAT_PATHS.history, {}, '获取历史对话列表失败');
    return listOf(reply.Chats);
  } catch (error) {
    console.error('获取历史对话列表失败:', errorMessage(error));
    throw error;
  }
}

/** Conversation summaries of the favourites; logs and rethrows a failure. */
export async function listFavorites(): Promise<ChatSummary[]> {
  try {
    const reply = await postService(CHAT_PATHS.favorites, {}, '获取收藏夹的历史对话列表失败');
    return listOf(reply.FavoriteChats);
  } catch (error) {
    console.error('获取收藏夹的历史对话列表失败:', errorMessage(error));
    throw error;
  }
}

export interface LoadedMessages {
  records: MessageRecord[];
  model_name?: string;
  model_type?: string;
  /** The conversation's message count, given when a page was asked for. */
  count?: number;
}

/** Which messages to read: the newest `limit` (all when absent), of those before `before_idx`. */
export interface MessagePage {
  limit?: number;
  before_idx?: number;
}

/** The conversation's messages, oldest first: all of them, or the page asked for. */
export async function loadMessages(chat_id: ChatId, page?: MessagePage): Promise<LoadedMessages> {
  const reply = await postService(CHAT_PATHS.messages, { chat_id, ...page }, '加载会话失败');
  return {
    records: Array.isArray(reply.Result) ? (reply.Result as MessageRecord[]) : [],
    model_name: reply.model_name as string | undefined,
    model_type: reply.model_type as string | undefined,
    count: typeof reply.message_count === 'number' ? reply.message_count : undefined,
  };
}
