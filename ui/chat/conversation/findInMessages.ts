import type { MessageRecord } from '../chatSlice';

// The window-wide find marks only what is in the document, and a long conversation draws only
// the messages near the view. To bring a far match into view, the messages' own data is
// searched the way the find marks text: each word of the keyword on its own, anywhere inside
// words, ignoring case and accents.

const textOf = new WeakMap<MessageRecord, string>();

/** Lower case without accents, so "Résumé" and "resume" compare equal. */
function folded(text: string): string {
  return text.normalize('NFD').replace(/\p{M}/gu, '').toLowerCase();
}

/** The message's text as shown, folded; a collapsed answer shows none of it. */
function shownText(message: MessageRecord): string {
  let text = textOf.get(message);
  if (text === undefined) {
    // A template's content is inert: nothing in it loads or runs.
    const template = document.createElement('template');
    template.innerHTML = message.message_html ?? '';
    text = folded(template.content.textContent);
    textOf.set(message, text);
  }
  return text;
}

/** The words of a find keyword, folded, without repeats; none for a keyword of blanks. */
export function keywordWords(keyword: string): string[] {
  return [
    ...new Set(
      keyword
        .split(/\s+/)
        .filter((word) => word !== '')
        .map(folded),
    ),
  ];
}

/** The indexes of the messages whose shown text holds at least one of `words`. */
export function messagesMatching(messages: readonly MessageRecord[], words: string[]): number[] {
  if (words.length === 0) return [];
  const found: number[] = [];
  messages.forEach((message, index) => {
    if (message.role !== 'user' && message.is_collapse) return;
    const text = shownText(message);
    if (words.some((word) => text.includes(word))) found.push(index);
  });
  return found;
}
