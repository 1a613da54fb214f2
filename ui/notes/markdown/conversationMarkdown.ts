import { answerMarkdown } from './answerMarkdown';

export interface ConversationMessage {
  role: string;
  message_html?: string;
}

/**
 * A conversation as one Markdown file: its title, then each question and each answer under a
 * heading of its own. The messages' own headings move two levels down, under those.
 */
export function conversationMarkdown(title: string, messages: ConversationMessage[]): string {
  const parts = [`# ${title.trim() || '未命名对话'}`];
  for (const message of messages) {
    const body = answerMarkdown(message.message_html ?? '', { headingShift: 2 });
    if (body === '') continue;
    parts.push(`## ${message.role === 'user' ? '问题' : '回答'}`, body);
  }
  return parts.join('\n\n') + '\n';
}
