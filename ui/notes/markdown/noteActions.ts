import toast from 'react-hot-toast';
import { errorMessage } from '../../core/request';
import { saveTextFile } from '../../core/host';
import type { AppDispatch, RootState } from '../../core/storeTypes';
import { updateTabContent } from '../../core/uiSlice';
import { saveDocument } from '../noteCalls';
import { createNewView, loadNoteViewContent } from '../noteOperations';
import type { ViewId } from '../noteTypes';
import { openDocument } from '../openDocument';
import { documentSaves } from '../saving/documentSaves';
import { answerMarkdown } from './answerMarkdown';
import { conversationName } from './conversationName';
import { documentToMarkdown } from './documentToMarkdown';
import {
  answerNoteBlocks,
  appendBlocks,
  importedDocument,
  markdownFileName,
  nameFromFile,
} from './noteBlocks';
import type { ElementNode } from '../editor/documentFormat';

/**
 * Stores a document's new content the way an edit does: into its open tab, if any, and through
 * the notes' save scheduler, which is then flushed so the caller learns whether the service
 * took it.
 */
async function storeContent(
  dispatch: AppDispatch,
  getState: () => RootState,
  view_id: ViewId,
  value: ElementNode[],
): Promise<boolean> {
  if (getState().ui.openTabs.some((t) => t.id === view_id && t.type === 'notes')) {
    dispatch(updateTabContent({ id: view_id, content: value }));
  }
  documentSaves.schedule(view_id, value);
  let stored = false;
  await documentSaves.flush(async (id, content) => {
    const reply = await saveDocument(id, { value: content });
    if (id === view_id) stored = reply.Status === 200;
    return reply;
  });
  return stored;
}

/** The document's latest content: its open tab's (which may hold unsaved edits) or the stored. */
async function currentContent(
  dispatch: AppDispatch,
  getState: () => RootState,
  view_id: ViewId,
): Promise<{ ok: true; content: unknown; name: string } | { ok: false }> {
  const tab = getState().ui.openTabs.find((t) => t.id === view_id && t.type === 'notes');
  if (tab) return { ok: true, content: tab.content, name: tab.title };
  const outcome = await dispatch(loadNoteViewContent(view_id));
  if (!loadNoteViewContent.fulfilled.match(outcome)) return { ok: false };
  return { ok: true, content: outcome.payload.content, name: outcome.payload.name };
}

async function newDocument(dispatch: AppDispatch, name: string): Promise<ViewId | null> {
  const outcome = await dispatch(createNewView({ name, layout: 'default', parent_view_id: 1 }));
  return createNewView.fulfilled.match(outcome) ? outcome.payload.view_id : null;
}

/**
 * Appends an answer to a note: to the document `target`, or to a new one named from the
 * conversation when `target` is null. Resolves with the document's id, or null when it failed
 * (the user has been told why).
 */
export function saveAnswerToNote(
  answerHtml: string,
  conversationTitle: string,
  target: ViewId | null,
  when = new Date(),
) {
  return async (dispatch: AppDispatch, getState: () => RootState): Promise<ViewId | null> => {
    const addition = answerNoteBlocks(answerHtml, conversationTitle, when);
    let view_id = target;
    let content: unknown = [];
    if (view_id === null) {
      view_id = await newDocument(dispatch, conversationName(conversationTitle));
      if (view_id === null) return null;
    } else {
      const current = await currentContent(dispatch, getState, view_id);
      if (!current.ok) return null;
      if (typeof current.content === 'string' && current.content.trim() !== '') {
        // Content still stored as HTML is turned into blocks by the editor when it opens.
        toast.error('请先在笔记中打开这个文档一次，再把回答保存到它');
        return null;
      }
      content = current.content;
    }
    if (!(await storeContent(dispatch, getState, view_id, appendBlocks(content, addition)))) {
      toast.error('保存到笔记失败，请稍后再试');
      return null;
    }
    toast.success('已保存到笔记');
    return view_id;
  };
}

/** Makes a new document from a Markdown file's text and opens it. */
export function importMarkdown(fileName: string, markdown: string) {
  return async (dispatch: AppDispatch, getState: () => RootState): Promise<ViewId | null> => {
    const view_id = await newDocument(dispatch, nameFromFile(fileName));
    if (view_id === null) return null;
    if (!(await storeContent(dispatch, getState, view_id, importedDocument(markdown)))) {
      toast.error('导入失败：文档内容没有保存');
      return null;
    }
    await dispatch(openDocument(view_id));
    return view_id;
  };
}

/** Hands Markdown to the host's save dialog; tells the user where it went or why not. */
export async function exportMarkdownFile(name: string, markdown: string): Promise<string | null> {
  try {
    const path = await saveTextFile(markdownFileName(name), markdown, '导出为 Markdown');
    if (path) toast.success(`已导出到 ${path}`);
    return path;
  } catch (error) {
    console.error('导出失败:', error);
    toast.error(`导出失败：${errorMessage(error) || '无法写入文件'}`);
    return null;
  }
}

/** Exports a document, with the edits its open tab holds, as a Markdown file. */
export function exportDocument(view_id: ViewId, name: string) {
  return async (dispatch: AppDispatch, getState: () => RootState): Promise<string | null> => {
    const current = await currentContent(dispatch, getState, view_id);
    if (!current.ok) return null;
    // Content still stored as HTML is written from its HTML.
    const markdown =
      typeof current.content === 'string'
        ? answerMarkdown(current.content) + '\n'
        : documentToMarkdown(current.content);
    return exportMarkdownFile(name || current.name, markdown);
  };
}
