import { describe, expect, it } from 'vitest';
import type { MessageRecord } from '../chatSlice';
import { keywordWords, messagesMatching } from './findInMessages';

const record = (role: 'user' | 'assistant', html: string, extra: Partial<MessageRecord> = {}) =>
  ({ role, message_html: html, ...extra }) as MessageRecord;

describe('finding a keyword in the messages', () => {
  it('splits the keyword into folded words without repeats', () => {
    expect(keywordWords('  Résumé  resume  CAFÉ ')).toEqual(['resume', 'cafe']);
    expect(keywordWords('   ')).toEqual([]);
  });

  const messages = [
    record('user', '<p>My <b>Résumé</b></p>'),
    record('assistant', '<p>a <span class="x">plain</span> answer</p>'),
    record('assistant', '<p>hidden resume</p>', { is_collapse: 1 }),
    record('assistant', '<pre><code>let café = 1;</code></pre>'),
    record('user', '<img src=x onerror="window.hit=1">about cafe'),
  ];

  it.each([
    ['matches text across elements, ignoring case and accents', 'RESUME', [0]],
    ['matches any word of the keyword', 'plain cafe', [1, 3, 4]],
    ['matches inside words', 'swe', [1]],
    ['does not match markup', 'span', []],
    ['skips the text of a collapsed answer', 'hidden', []],
    ['finds nothing for blanks', '  ', []],
  ])('%s', (_, keyword, found) => {
    expect(messagesMatching(messages, keywordWords(keyword))).toEqual(found);
  });

  it('runs nothing in the messages it reads', () => {
    messagesMatching(messages, ['cafe']);
    expect((window as unknown as { hit?: number }).hit).toBeUndefined();
  });
});
