/**
 * Where TeX sits in text as the chat writes it: `$$…$$` (possibly over several lines) and `$…$`
 * with no white space just inside the dollars, so that prices like "$5 and $6" are not math.
 */
const MATH = /\$\$[\s\S]+?\$\$|\$(?!\s)(?:\\.|[^$\\\n])+?(?<!\s)\$(?!\d)/g;

export interface TextPart {
  text: string;
  math: boolean;
}

/** The text cut into runs of plain text and of TeX with its dollars. */
export function splitMath(text: string): TextPart[] {
  const parts: TextPart[] = [];
  let at = 0;
  for (const match of text.matchAll(MATH)) {
    if (match.index > at) parts.push({ text: text.slice(at, match.index), math: false });
    parts.push({ text: match[0], math: true });
    at = match.index + match[0].length;
  }
  if (at < text.length) parts.push({ text: text.slice(at), math: false });
  return parts;
}
