import { useRef } from 'react';
import toast from 'react-hot-toast';
import { useAppDispatch } from '../../core/hooks';
import { ImportGlyph } from './markdownGlyphs';

const IMPORT_LABEL = '从 Markdown 导入';

/**
 * Picks a Markdown file with the page's file chooser (the host reads only dropped files) and
 * makes it a new document named after the file.
 */
export default function ImportMarkdownButton() {
  const dispatch = useAppDispatch();
  const input = useRef<HTMLInputElement>(null);
  const picked = async (file: File | undefined) => {
    if (!file) return;
    let text: string;
    try {
      text = await file.text();
    } catch (error) {
      console.error('读取文件失败:', error);
      toast.error('无法读取这个文件');
      return;
    }
    const { importMarkdown } = await import('./noteActions');
    await dispatch(importMarkdown(file.name, text));
  };
  return (
    <>
      <button
        type="button"
        title={IMPORT_LABEL}
        aria-label={IMPORT_LABEL}
        className="ml-auto shrink-0 rounded p-1 text-gray-500 hover:bg-gray-200"
        onClick={() => input.current?.click()}
      >
        <ImportGlyph size={18} />
      </button>
      <input
        ref={input}
        type="file"
        accept=".md,.markdown,text/markdown"
        className="hidden"
        data-testid="markdown-import-input"
        onChange={(event) => {
          const file = event.target.files?.[0];
          // The same file may be picked again later.
          event.target.value = '';
          void picked(file);
        }}
      />
    </>
  );
}
