import { initialUiState, type TabEntry } from '../../core/uiSlice';
import type { RootState } from '../../core/storeTypes';
import { initialChatState, type ChatState, type ChatSummary } from '../chatSlice';

// Preloaded store states for the chat components' tests.

export const summary = (chat_id: number, extra: Partial<ChatSummary> = {}): ChatSummary => ({
  chat_id,
  chat_title: `对话${chat_id}`,
  model_name: 'gpt-4o-mini',
  model_type: 'openai',
  is_favorite: 0,
  ...extra,
});

/** An AI tab as the chat's operations open one. */
export const aiTab = (id: number, title: string): TabEntry => ({
  id,
  title,
  type: 'ai',
  content: [],
  model_type: 'openai',
});

/** Stored messages `from`..`to - 1` of a conversation, as the messages call answers them. */
export const storedMessages = (from: number, to: number) =>
  Array.from({ length: to - from }, (_, i) => {
    const idx = from + i;
    return {
      role: idx % 2 === 0 ? 'user' : 'assistant',
      message_html: `m${idx}`,
      message_id: 100 + idx,
      message_idx: idx,
    };
  });

export function chatPreload(
  chat: Partial<ChatState>,
  openTabs: TabEntry[] = [],
): Partial<RootState> {
  return {
    chat: { ...initialChatState, ...chat },
    ui: { ...initialUiState, openTabs },
  };
}
