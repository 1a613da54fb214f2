// An answer's HTML as plain text for the clipboard: paragraphs, list items, table rows and code
// lines on their own lines, TeX as written, without the code blocks' header (language name and
// copy button).

import { LINE_BLOCKS, SPACED_BLOCKS, TEXTLESS } from '../../core/htmlBlocks';

class TextOut {
  private text = '';

  /** Makes the text end in at least `count` line breaks (none at its very start). */
  breaks(count: number) {
    if (this.text === '') return;
    let have = 0;
    while (have < count && this.text[this.text.length - 1 - have] === '\n') have++;
    this.text += '\n'.repeat(count - have);
  }

  /** Text as the page shows it: runs of white space read as one space, none at a line start. */
  flowing(raw: string) {
    let text = raw.replace(/\s+/g, ' ');
    if (this.text === '' || this.text.endsWith('\n') || this.text.endsWith(' ')) {
      text = text.replace(/^ /, '');
    }
    this.text += text;
  }

  verbatim(text: string) {
    this.text += text;
  }

  result(): string {
    return this.text.replace(/ +\n/g, '\n').trim();
  }
}

function walk(node: Node, out: TextOut, inPre: boolean): void {
  if (node.nodeType === Node.TEXT_NODE) {
    if (inPre) out.verbatim(node.textContent ?? '');
    else out.flowing(node.textContent ?? '');
    return;
  }
  if (!(node instanceof Element)) return;
  const tag = node.tagName;
  if (TEXTLESS.has(tag) || node.classList.contains('code-header')) return;
  if (tag === 'BR') {
    out.verbatim('\n');
    return;
  }
  const spaced = SPACED_BLOCKS.has(tag);
  // A list inside a list item is part of that item's lines.
  const nestedList = (tag === 'UL' || tag === 'OL') && node.parentElement?.closest('li');
  const gap = spaced && !nestedList ? 2 : spaced || LINE_BLOCKS.has(tag) ? 1 : 0;
  if (gap) out.breaks(gap);
  if (tag === 'LI') {
    const list = node.parentElement;
    const index = list ? Array.from(list.children).indexOf(node) : 0;
    out.verbatim(list?.tagName === 'OL' ? `${index + 1}. ` : '- ');
  }
  if ((tag === 'TD' || tag === 'TH') && node.previousElementSibling) out.verbatim('\t');
  const pre = inPre || tag === 'PRE';
  for (const child of node.childNodes) walk(child, out, pre);
  if (gap) out.breaks(gap);
}

/** The text a reader would copy from the answer. */
export function answerPlainText(html: string): string {
  const doc = new DOMParser().parseFromString(`<body>${html}</body>`, 'text/html');
  const out = new TextOut();
  walk(doc.body, out, false);
  return out.result();
}
