import { isBlock, TEXTLESS } from '../../core/htmlBlocks';
import { splitMath } from './mathSpans';

/**
 * An answer's HTML, as the service renders it for the conversation view, written back as
 * Markdown: paragraphs, headings, lists (with to-do boxes), code blocks with their language,
 * tables, quotations, rules, links, images and the bold, italic, strikethrough and code marks.
 * TeX stays as written. Whatever text the answer shows is escaped, so markup that the answer
 * only shows as text (an HTML tag, a star) is read back as that text and never as syntax.
 */
export function answerMarkdown(html: string, options: { headingShift?: number } = {}): string {
  const doc = new DOMParser().parseFromString(`<body>${html}</body>`, 'text/html');
  const writer = new Writer(options.headingShift ?? 0);
  const out = writer.blocks(Array.from(doc.body.childNodes));
  return out.replace(/\n{3,}/g, '\n\n').trim();
}

/** Text escaped so that Markdown reads it as the same text; TeX runs are left as they are. */
function escapeMarkdownText(text: string): string {
  return splitMath(text)
    .map((part) =>
      part.math
        ? part.text
        : part.text
            .replace(/[\\`*_[\]<>|~&$]/g, '\\$&')
            .replace(/^(\s*)([#+-]|\d+[.)])(?=\s|$)/gm, '$1\\$2'),
    )
    .join('');
}

/** Backticks around inline code: one more than the longest run inside. */
function codeSpan(code: string): string {
  const longest = Math.max(0, ...(code.match(/`+/g) ?? []).map((run) => run.length));
  const ticks = '`'.repeat(longest + 1);
  const pad = code.startsWith('`') || code.endsWith('`') ? ' ' : '';
  return `${ticks}${pad}${code}${pad}${ticks}`;
}

function fence(code: string, lang: string): string {
  const longest = Math.max(2, ...(code.match(/`+/g) ?? []).map((run) => run.length));
  const ticks = '`'.repeat(longest + 1);
  return `${ticks}${lang}\n${code}\n${ticks}`;
}

const linkTarget = (url: string) =>
  /[\s()<>]/.test(url) ? `<${url.replace(/[<>]/g, encodeURIComponent)}>` : url;

function codeLanguage(block: Element): string {
  const label = block.querySelector('.code-lang')?.textContent?.trim();
  const fromClass = /(?:^|\s)language-(\S+)/.exec(
    block.querySelector('code')?.className ?? '',
  )?.[1];
  const lang = (label || fromClass || '').replace(/[^\w+#.-]/g, '');
  return lang === 'plaintext' ? '' : lang;
}

class Writer {
  constructor(private readonly headingShift: number) {}

  /** Block content: each block apart from the next by a blank line. */
  blocks(nodes: Node[], separator = '\n\n'): string {
    const parts: string[] = [];
    let run: Node[] = [];
    const flush = () => {
      const text = this.inline(run).trim();
      if (text) parts.push(text);
      run = [];
    };
    for (const node of nodes) {
      if (node instanceof Element && isBlock(node.tagName)) {
        flush();
        const block = this.block(node);
        if (block.trim()) parts.push(block);
      } else run.push(node);
    }
    flush();
    return parts.join(separator);
  }

  block(node: Element): string {
    const tag = node.tagName;
    if (TEXTLESS.has(tag)) return '';
    if (tag === 'PRE' || node.classList.contains('code-block')) {
      const code =
        (node.querySelector('code') ?? node.querySelector('pre') ?? node).textContent ?? '';
      return fence(code.replace(/\n$/, ''), codeLanguage(node));
    }
    const heading = /^H([1-6])$/.exec(tag);
    if (heading) {
      const level = Math.min(6, Number(heading[1]) + this.headingShift);
      return `${'#'.repeat(level)} ${this.inline(Array.from(node.childNodes)).trim()}`;
    }
    switch (tag) {
      case 'P': {
        const text = this.inline(Array.from(node.childNodes)).trim();
        // TeX that fills its paragraph is display math: written on lines of its own.
        const display = /^\$\$([\s\S]+)\$\$$/.exec(text);
        return display ? `$$\n${display[1].trim()}\n$$` : text;
      }
      case 'UL':
      case 'OL':
        return this.list(node);
      case 'TABLE':
        return this.table(node);
      case 'BLOCKQUOTE':
        return this.blocks(Array.from(node.childNodes))
          .split('\n')
          .map((line) => (line ? `> ${line}` : '>'))
          .join('\n');
      case 'HR':
        return '---';
      default:
        return this.blocks(Array.from(node.childNodes));
    }
  }

  list(node: Element): string {
    const ordered = node.tagName === 'OL';
    let number = Number(node.getAttribute('start') ?? '1') || 1;
    const items: string[] = [];
    for (const item of Array.from(node.children)) {
      if (item.tagName !== 'LI') continue;
      const box = item.querySelector(
        ':scope > input[type=checkbox], :scope > p > input[type=checkbox]',
      );
      const marker = ordered ? `${number++}.` : '-';
      const task = box ? ((box as HTMLInputElement).checked ? '[x] ' : '[ ] ') : '';
      const content = Array.from(item.childNodes).filter((child) => child !== box);
      // Text with lists under it is a tight item; paragraphs and code make a loose one.
      const loose = content.some(
        (child) =>
          child instanceof Element && isBlock(child.tagName) && !/^[UO]L$/.test(child.tagName),
      );
      const body = this.blocks(content, loose ? '\n\n' : '\n');
      const pad = ' '.repeat(marker.length + 1);
      const lines = body.split('\n');
      items.push(
        `${marker} ${task}${lines[0]}` +
          lines
            .slice(1)
            .map((line) => (line ? `\n${pad}${line}` : '\n'))
            .join(''),
      );
    }
    // Items that hold blocks of their own stay apart; simple items are one line each.
    return items.join(items.some((item) => item.includes('\n\n')) ? '\n\n' : '\n');
  }

  table(node: Element): string {
    const rows = Array.from(node.querySelectorAll('tr')).map((row) =>
      Array.from(row.children)
        .filter((cell) => cell.tagName === 'TD' || cell.tagName === 'TH')
        .map((cell) => this.inline(Array.from(cell.childNodes)).trim().replace(/\n+/g, ' ')),
    );
    if (rows.length === 0) return '';
    const width = Math.max(...rows.map((row) => row.length));
    const line = (cells: string[]) =>
      `| ${Array.from({ length: width }, (_, i) => cells[i] ?? '').join(' | ')} |`;
    return [line(rows[0]), line(Array(width).fill('---')), ...rows.slice(1).map(line)].join('\n');
  }

  /** Inline content: text escaped, marks and links as Markdown. */
  inline(nodes: Node[]): string {
    let out = '';
    for (const node of nodes) {
      if (node.nodeType === Node.TEXT_NODE) {
        out += escapeMarkdownText(node.textContent ?? '');
        continue;
      }
      if (!(node instanceof Element) || TEXTLESS.has(node.tagName)) continue;
      const inner = () => this.inline(Array.from(node.childNodes));
      const wrap = (mark: string) => {
        const text = inner();
        const [, lead, core, trail] = /^(\s*)([\s\S]*?)(\s*)$/.exec(text)!;
        return core ? `${lead}${mark}${core}${mark}${trail}` : text;
      };
      switch (node.tagName) {
        case 'STRONG':
        case 'B':
          out += wrap('**');
          break;
        case 'EM':
        case 'I':
          out += wrap('*');
          break;
        case 'DEL':
        case 'S':
        case 'STRIKE':
          out += wrap('~~');
          break;
        case 'CODE':
          out += codeSpan(node.textContent ?? '');
          break;
        case 'BR':
          out += '\\\n';
          break;
        case 'A': {
          const href = node.getAttribute('href') ?? '';
          const text = inner();
          out += href ? `[${text || escapeMarkdownText(href)}](${linkTarget(href)})` : text;
          break;
        }
        case 'IMG': {
          const src = node.getAttribute('src') ?? '';
          const alt = escapeMarkdownText(node.getAttribute('alt') ?? '');
          out += src ? `![${alt}](${linkTarget(src)})` : alt;
          break;
        }
        case 'INPUT':
          break;
        default:
          out += isBlock(node.tagName) ? `\n\n${this.block(node)}\n\n` : inner();
      }
    }
    return out;
  }
}
