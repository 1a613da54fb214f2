import { isElement, isText, type ElementNode } from '../editor/documentFormat';
import { answerMarkdown } from './answerMarkdown';
import { conversationName } from './conversationName';
import { idsOf, markdownToBlocks, withNewIds } from './markdownToBlocks';

const pad = (n: number) => String(n).padStart(2, '0');

/** A moment as the user's local date and time, "2026-12-16 09:05". */
function localStamp(when: Date): string {
  return (
    `${when.getFullYear()}-${pad(when.getMonth() + 1)}-${pad(when.getDate())} ` +
    `${pad(when.getHours())}:${pad(when.getMinutes())}`
  );
}

/**
 * What an answer adds to a note: a line naming the conversation and the date, then the answer
 * read as blocks (through its Markdown, so its HTML never becomes markup in the note).
 */
export function answerNoteBlocks(answerHtml: string, title: string, when: Date): ElementNode[] {
  return [
    {
      type: 'p',
      children: [
        { text: `来自对话「${conversationName(title)}」 · ${localStamp(when)}`, italic: true },
      ],
    },
    ...markdownToBlocks(answerMarkdown(answerHtml)),
  ];
}

const isEmptyParagraph = (node: ElementNode) =>
  node.type === 'p' &&
  !node.listStyleType &&
  node.children.every((child) => isText(child) && child.text === '');

/**
 * The document with `addition` at its end, every new element with an id the document does not
 * hold yet. The trailing empty paragraph the editor keeps moves below the addition, and the
 * document still ends with a paragraph.
 */
export function appendBlocks(content: unknown, addition: ElementNode[]): ElementNode[] {
  const blocks = Array.isArray(content) ? (content.filter(isElement) as ElementNode[]) : [];
  const kept =
    blocks.length > 0 && isEmptyParagraph(blocks[blocks.length - 1]) ? blocks.slice(0, -1) : blocks;
  const taken = idsOf(blocks);
  const added = withNewIds(addition, taken);
  const result = [...kept, ...added];
  if (result.length === 0 || result[result.length - 1].type !== 'p') {
    result.push(...withNewIds([{ type: 'p', children: [{ text: '' }] }], taken));
  }
  return result;
}

/** A Markdown file as a new document's content. */
export const importedDocument = (markdown: string) => appendBlocks([], markdownToBlocks(markdown));

/** A document name from a file name: without its Markdown extension. */
export function nameFromFile(fileName: string): string {
  const name = fileName.replace(/\.(md|markdown|txt)$/i, '').trim();
  return name || '导入的笔记';
}

/** A file name for the save dialog: the name without anything that would name a folder. */
export function markdownFileName(name: string): string {
  const safe = name
    // Control characters are exactly what a file name must not hold.
    // eslint-disable-next-line no-control-regex
    .replace(/[/\\\u0000-\u001f\u007f]/g, '_')
    .replace(/^\.+/, '')
    .trim();
  return `${(safe || '未命名').slice(0, 120)}.md`;
}
