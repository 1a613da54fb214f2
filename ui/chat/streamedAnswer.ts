import type { Envelope } from '../core/request';
import type { StreamEvent } from '../core/lineStream';
import type { ChatReply } from './chatSlice';
import { escapeHtml } from './escapeHtml';

// What has arrived of a chat answer that the service streams: pieces of its text ("0:"), the
// HTML the service rendered of the text so far, pieces of the reasoning, and at the end the
// envelope the whole call answers with ("2:" items), or a failure ("3:"). The page shows the
// service's HTML with the plain text that came after it, so it needs no Markdown renderer of its
// own and code blocks, tables and math settle as the service renders them complete.

export interface StreamedAnswer {
  /** The service's HTML of the answer up to some piece. */
  html: string;
  /** The text that came after that HTML, not rendered yet. */
  tail: string;
  reasoning: string;
  /** The envelope of the stored answer, once sent. */
  reply: (ChatReply & Envelope) | null;
  failure: string | null;
  finished: boolean;
}

export const EMPTY_STREAMED_ANSWER: StreamedAnswer = {
  html: '',
  tail: '',
  reasoning: '',
  reply: null,
  failure: null,
  finished: false,
};

/** Shown after what arrived of an answer that ended early; the service stores the same note. */
export const CUT_OFF_NOTE_HTML = '<p class="cut-off-note">（回答已中断）</p>';

const isObject = (v: unknown): v is Record<string, unknown> =>
  typeof v === 'object' && v !== null && !Array.isArray(v);

function applyItem(answer: StreamedAnswer, item: unknown): StreamedAnswer {
  if (!isObject(item)) return answer;
  let next = answer;
  // The HTML covers every piece of text sent before it.
  if (typeof item.html === 'string') next = { ...next, html: item.html, tail: '' };
  if (typeof item.reasoning === 'string') {
    next = { ...next, reasoning: next.reasoning + item.reasoning };
  }
  if (isObject(item.reply)) next = { ...next, reply: item.reply };
  return next;
}

/** The answer once `event` has arrived too. */
export function applyStreamEvent(answer: StreamedAnswer, event: StreamEvent): StreamedAnswer {
  switch (event.kind) {
    case 'text':
      return event.text ? { ...answer, tail: answer.tail + event.text } : answer;
    case 'data':
      return event.items.reduce(applyItem, answer);
    case 'finish':
      return { ...answer, finished: true };
    case 'error':
      return { ...answer, failure: event.message };
    default:
      return answer;
  }
}

/** Whether anything of the answer arrived: its text or its reasoning. */
export function hasArrived(answer: StreamedAnswer): boolean {
  return answer.html !== '' || answer.tail !== '' || answer.reasoning.trim() !== '';
}

/** The HTML to show while the answer grows: the service's HTML, then the newer text as text. */
export function growingHtml(answer: StreamedAnswer): string {
  if (answer.tail === '') return answer.html;
  return `${answer.html}<p class="stream-tail">${escapeHtml(answer.tail)}</p>`;
}

/** The HTML of an answer that ended before it was complete: what arrived, marked as cut off. */
export function cutOffHtml(answer: StreamedAnswer): string {
  return growingHtml(answer) + CUT_OFF_NOTE_HTML;
}
