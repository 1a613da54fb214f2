import { describe, expect, it } from 'vitest';
import { nextWord } from './nextWord';

describe('next word of a suggestion', () => {
  it.each([
    // Latin: leading white space and the next run of non-space characters.
    ['world is big.', 'world', ' is big.'],
    [' is big.', ' is', ' big.'],
    ['  two spaces', '  two', ' spaces'],
    ['end.', 'end.', ''],
    ['state-of-the-art, yes', 'state-of-the-art,', ' yes'],
    // Chinese, Japanese, Korean: one character, with a full-width mark right after it.
    ['今天天气很好。', '今', '天天气很好。'],
    ['好。明天见', '好。', '明天见'],
    ['好，明天', '好，', '明天'],
    ['问？', '问？', ''],
    ['「引用」', '「引', '用」'],
    [' 中文', ' 中', '文'],
    ['ですね、はい', 'で', 'すね、はい'],
    ['안녕하세요.', '안', '녕하세요.'],
    // A full-width letter is not punctuation: it is not taken with the character before it.
    ['字Ａ', '字', 'Ａ'],
    // Latin running into Chinese stays one run of non-space characters.
    ['AI助手', 'AI助手', ''],
    ['   ', '   ', ''],
    ['', '', ''],
  ])('%j gives %j then %j', (text, word, rest) => {
    expect(nextWord(text)).toEqual({ word, rest });
  });
});
