// Chinese, Japanese and Korean script: Hangul Jamo, kana, CJK ideographs (with extension A and the
// compatibility block) and Hangul syllables. These languages write without spaces, so a "word" is
// one character.
const CJK =
  '\\u1100-\\u11FF\\u3040-\\u30FF\\u3400-\\u4DBF\\u4E00-\\u9FFF\\uAC00-\\uD7AF\\uF900-\\uFAFF';
// Full-width punctuation: the CJK symbols block and the punctuation of the full-width forms
// (not its letters and digits).
const FULL_WIDTH_PUNCTUATION =
  '\\u3001-\\u303F\\uFF01-\\uFF0F\\uFF1A-\\uFF20\\uFF3B-\\uFF40\\uFF5B-\\uFF65';

// Marks before the character (an opening quotation) go with it too.
const CJK_WORD = new RegExp(
  `^\\s*[${FULL_WIDTH_PUNCTUATION}]*[${CJK}][${FULL_WIDTH_PUNCTUATION}]?`,
);
const LATIN_WORD = /^\s*\S+/;

export interface SplitWord {
  word: string;
  rest: string;
}

/**
 * The next word of a suggestion and what stays after it: a Chinese, Japanese or Korean character
 * with the full-width punctuation mark that follows it (and any before it), otherwise the leading white space and the
 * next run of non-space characters. Text of white space only is one word.
 */
export function nextWord(text: string): SplitWord {
  const cjk = CJK_WORD.exec(text);
  const match = cjk ?? LATIN_WORD.exec(text);
  const word = match ? match[0] : text;
  return { word, rest: text.slice(word.length) };
}
