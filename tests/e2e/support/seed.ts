import type { Page } from 'playwright-core';
import { MODEL_LABEL, type ChatUser } from './chatSetup';

// The steps browser tests start from: conversations and notes put in through the service's own
// paths as the signed-in user, and a conversation opened from the sidebar.

async function accepted(reply: Promise<Record<string, unknown>>, what: string) {
  const envelope = await reply;
  if (envelope.Status !== 200) throw new Error(`${what} refused: ${JSON.stringify(envelope)}`);
  return envelope;
}

/** A conversation titled `title` answered by the fake vendor's model ("假模型"); its id. */
export async function addConversation(user: ChatUser, title: string): Promise<number> {
  const added = await accepted(
    user.api('/api/vip/lumo_chat/add_chat', {
      chat_title: title,
      chat_content: [],
      is_open: 0,
      is_favorite: 0,
    }),
    'add_chat',
  );
  const chat_id = added.chat_id as number;
  await accepted(
    user.api('/api/vip/lumo_chat/update_chat_model', {
      chat_id,
      model_name: MODEL_LABEL,
      model_type: 'openai',
    }),
    'update_chat_model',
  );
  return chat_id;
}

/** Asks `question` in conversation `chat_id`; resolves once the whole answer is stored. */
export async function ask(user: ChatUser, chat_id: number, question: string): Promise<void> {
  await accepted(
    user.api('/api/vip/ai/chats', {
      model: MODEL_LABEL,
      messages: [{ role: 'user', content: [{ type: 'text', text: question }] }],
      stream: false,
      chat_id,
    }),
    `the question ${JSON.stringify(question)}`,
  );
}

/** A note named `name` at the top of the private notes, holding `content` when given; its id. */
export async function addNote(user: ChatUser, name: string, content?: unknown[]): Promise<number> {
  const created = await accepted(
    user.api('/api/vip/lumo_note/create_view', { name, layout: 'default', parent_view_id: 1 }),
    'create_view',
  );
  const view_id = created.view_id as number;
  if (content !== undefined) {
    await accepted(
      user.api('/api/vip/lumo_note/update_document_content', { view_id, view_content: content }),
      'update_document_content',
    );
  }
  return view_id;
}

/** A note's content of one paragraph per text. */
export const paragraphs = (texts: string[]) =>
  texts.map((text, i) => ({ type: 'p', id: `p${i}`, children: [{ text }] }));

/** Opens conversation `chat_id`, titled `title`, from the sidebar; resolves once it is shown. */
export async function openConversation(page: Page, title: string, chat_id: number): Promise<void> {
  await page.locator(`[data-list-type="private"][title="${title}"]`).click();
  await page.locator(`[data-testid="message-area"][data-chat-id="${chat_id}"]`).waitFor();
}
