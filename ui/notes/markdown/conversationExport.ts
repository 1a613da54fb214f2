import type { RootState } from '../../core/storeTypes';
import { loadMessages } from '../../chat/chatCalls';
import { unloadedCount, type ChatSummary } from '../../chat/chatSlice';
import { conversationMarkdown } from './conversationMarkdown';
import { exportMarkdownFile } from './noteActions';

/**
 * Exports a conversation as a Markdown file: the open one from the messages on screen, any
 * other as the service stores it.
 */
export function exportConversation(chat: ChatSummary) {
  return async (_dispatch: unknown, getState: () => RootState): Promise<string | null> => {
    const state = getState();
    const title = String(chat.chat_title ?? '');
    const shown = state.chat.activeChatId === chat.chat_id ? state.chat.messages : null;
    // While its older messages are still being read, the open one is read whole as well.
    let messages = shown && unloadedCount(shown) === 0 ? shown : null;
    if (messages === null) {
      try {
        messages = (await loadMessages(chat.chat_id)).records;
      } catch {
        return null; // the request wrapper has shown why
      }
    }
    return exportMarkdownFile(title || '未命名对话', conversationMarkdown(title, messages));
  };
}
