import { MarkdownPlugin } from '@platejs/markdown';
import {
  BaseBlockquotePlugin,
  BaseBoldPlugin,
  BaseCodePlugin,
  BaseH1Plugin,
  BaseH2Plugin,
  BaseH3Plugin,
  BaseH4Plugin,
  BaseH5Plugin,
  BaseH6Plugin,
  BaseHorizontalRulePlugin,
  BaseItalicPlugin,
  BaseStrikethroughPlugin,
} from '@platejs/basic-nodes';
import { BaseCodeBlockPlugin } from '@platejs/code-block';
import { BaseLinkPlugin } from '@platejs/link';
import { BaseListPlugin } from '@platejs/list';
import { BaseImagePlugin } from '@platejs/media';
import { BaseTablePlugin } from '@platejs/table';
import { createSlateEditor, type SlateEditor } from 'platejs';
import remarkGfm from 'remark-gfm';
import remarkMath from 'remark-math';

/**
 * An editor without a screen that only reads and writes Markdown. It knows the node kinds that
 * Markdown can carry, under the same type names as the document editor, so what it reads can be
 * stored as a document as it is. GFM brings tables, strikethrough and task items; the math
 * syntax keeps `$…$` and `$$…$$` out of the emphasis and escaping rules.
 */
let shared: SlateEditor | undefined;

export function markdownEditor(): SlateEditor {
  shared ??= createSlateEditor({
    plugins: [
      BaseH1Plugin,
      BaseH2Plugin,
      BaseH3Plugin,
      BaseH4Plugin,
      BaseH5Plugin,
      BaseH6Plugin,
      BaseBlockquotePlugin,
      BaseHorizontalRulePlugin,
      BaseBoldPlugin,
      BaseItalicPlugin,
      BaseStrikethroughPlugin,
      BaseCodePlugin,
      BaseCodeBlockPlugin,
      BaseTablePlugin,
      BaseListPlugin,
      BaseLinkPlugin,
      BaseImagePlugin,
      MarkdownPlugin.configure({
        options: {
          remarkPlugins: [remarkGfm, remarkMath],
          remarkStringifyOptions: { bullet: '-', rule: '-', fences: true },
        },
      }),
    ],
  });
  return shared;
}
