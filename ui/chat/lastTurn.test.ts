import { describe, expect, it } from 'vitest';
import type { MessageRecord } from './chatSlice';
import { DRAFT_MEMBER, lastTurn, questionDraft } from './lastTurn';

const q = (id?: number | string): MessageRecord => ({
  role: 'user',
  message_html: 'q',
  message_id: id,
});
const a = (id: number): MessageRecord => ({ role: 'assistant', message_html: 'a', message_id: id });
const search = q('search-1700000000000');

describe('the last turn', () => {
  it.each([
    { case: 'empty', list: [], turn: { question: null, answer: null } },
    {
      case: 'question and answer',
      list: [q(1), a(2), q(3), a(4)],
      turn: { question: 2, answer: 3 },
    },
    {
      case: 'unanswered question',
      list: [q(1), a(2), q(undefined)],
      turn: { question: 2, answer: null },
    },
    {
      case: 'search records skipped',
      list: [q(1), a(2), search],
      turn: { question: 0, answer: 1 },
    },
    {
      case: 'search between question and answer',
      list: [q(1), search, a(2)],
      turn: { question: 0, answer: 2 },
    },
    { case: 'an answer with no question', list: [a(1)], turn: { question: null, answer: 0 } },
    { case: 'only a search', list: [search], turn: { question: null, answer: null } },
  ])('$case', ({ list, turn }) => {
    expect(lastTurn(list)).toEqual(turn);
  });
});

describe('what a question held', () => {
  it('a question sent from this composer keeps its raw text and attachments', () => {
    const record: MessageRecord = {
      role: 'user',
      message_html: 'a &lt; b',
      [DRAFT_MEMBER]: { text: 'a < b', attachments: ['data:image/png;base64,AA'] },
    };
    expect(questionDraft(record)).toEqual({
      text: 'a < b',
      attachments: ['data:image/png;base64,AA'],
    });
  });

  it('a loaded question is read back from its HTML: text, line breaks and images', () => {
    const record: MessageRecord = {
      role: 'user',
      message_html:
        'x &amp; y<br>第二行' +
        '<div class="message-attachment"><img class="message-image" src="data:image/png;base64,QQ==" alt="图片"></div>' +
        '<div class="message-attachment"><span class="file-chip">📄 PDF 文件（2 页）</span></div>' +
        '<img src="https://example.com/x.png">',
    };
    expect(questionDraft(record)).toEqual({
      text: 'x & y\n第二行',
      attachments: ['data:image/png;base64,QQ=='],
    });
  });

  it('a draft member of the wrong shape is not trusted', () => {
    const record: MessageRecord = {
      role: 'user',
      message_html: 'from html',
      [DRAFT_MEMBER]: { text: 'x', attachments: [1] },
    };
    expect(questionDraft(record)).toEqual({ text: 'from html', attachments: [] });
  });
});
