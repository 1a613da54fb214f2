import type { ChatId } from './chatSlice';
import type { ChosenModel } from './modelAvailability';

// What one press of Enter does, decided before anything is cleared or sent.

export type SendPlan =
  /** Nothing typed or attached. */
  | { kind: 'nothing' }
  /** The user has no model to chat with: nothing is sent and the composer keeps everything. */
  | { kind: 'noModel' }
  /** Send into the open conversation. */
  | { kind: 'send'; chat_id: ChatId }
  /** No conversation is open: start one with this model, then send into it. */
  | { kind: 'create'; model: ChosenModel };

export interface SendInput {
  escapedText: string;
  attachmentCount: number;
  activeChatId: ChatId | null;
  /** The model list is known and holds nothing to chat with. */
  noModel: boolean;
  /** The model shown on the empty page's model button. */
  emptyPageModel: ChosenModel;
}

export function planSend(input: SendInput): SendPlan {
  if (input.escapedText === '' && input.attachmentCount === 0) return { kind: 'nothing' };
  if (input.noModel) return { kind: 'noModel' };
  if (input.activeChatId !== null) return { kind: 'send', chat_id: input.activeChatId };
  return { kind: 'create', model: input.emptyPageModel };
}

/**
 * How a send ended, as far as the composer cares. `cutOff`: part of an answer arrived and stays
 * in the conversation, marked as cut off.
 */
export type SendEnd = 'answered' | 'unread' | 'cutOff' | 'cancelled' | 'failed';

/** Whether what was sent goes back into the composer: whenever no answer came. */
export function givesDraftBack(end: SendEnd): boolean {
  return end === 'failed' || end === 'cancelled';
}

/**
 * The composer's text once a draft comes back into it: the returned text first, and what the
 * user has typed since after it on its own line, so neither is lost.
 */
export function mergeDraft(returned: string, current: string): string {
  if (current.trim() === '') return returned;
  if (returned.trim() === '') return current;
  return `${returned}\n${current}`;
}
