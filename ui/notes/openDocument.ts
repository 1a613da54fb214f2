import toast from 'react-hot-toast';
import type { AppDispatch, RootState } from '../core/storeTypes';
import {
  addTab,
  closeTab,
  setActiveViewId,
  setLastActiveTabByType,
  setSelectedViewId,
  type TabContent,
} from '../core/uiSlice';
import { createNewView, loadNoteViewContent, removeNoteView } from './noteOperations';
import { documentSaves } from './saving/documentSaves';
import type { ViewId } from './noteTypes';

/** A tab's title: the document's name, or "页面 " and its id when the name is empty. */
function documentTitle(name: string, view_id: ViewId): string {
  return name ? name : `页面 ${view_id}`;
}

/** What a new tab holds: the content as loaded, or an empty list when the service sent none. */
function tabContent(content: unknown): TabContent {
  if (Array.isArray(content)) return content as unknown[];
  if (typeof content === 'string' && content !== '') return content;
  return [];
}

/**
 * Opens a document from the sidebar: highlight its line, load it, and show it in its tab. A
 * tab already open keeps its own content (it may hold edits newer than the stored ones). When
 * the load fails and no tab is open, nothing is opened: the editor would save whatever it
 * showed over the stored document. A load that ends after another document was selected adds
 * its tab but does not take the view. Resolves to whether the document is now shown.
 */
export function openDocument(view_id: ViewId) {
  return async (dispatch: AppDispatch, getState: () => RootState): Promise<boolean> => {
    dispatch(setSelectedViewId(view_id));
    const outcome = await dispatch(loadNoteViewContent(view_id));
    const tabOpen = getState().ui.openTabs.some((t) => t.id === view_id);
    if (loadNoteViewContent.fulfilled.match(outcome)) {
      if (!tabOpen) {
        dispatch(
          addTab({
            id: view_id,
            title: documentTitle(outcome.payload.name, view_id),
            type: 'notes',
            content: tabContent(outcome.payload.content),
          }),
        );
      }
    } else if (!tabOpen) {
      return false;
    }
    // Another document clicked while this one loaded has the last word.
    if (getState().ui.selectedViewId !== view_id) return false;
    dispatch(setActiveViewId(view_id));
    dispatch(setLastActiveTabByType({ notes: view_id }));
    return true;
  };
}

const NEW_DOCUMENT_NAME = '新页面';

/** Creates a document named "新页面" and opens it. */
export function createDocument() {
  return async (dispatch: AppDispatch): Promise<void> => {
    try {
      const outcome = await dispatch(
        createNewView({ name: NEW_DOCUMENT_NAME, layout: 'default', parent_view_id: 1 }),
      );
      if (createNewView.fulfilled.match(outcome)) {
        await dispatch(openDocument(outcome.payload.view_id));
      } else {
        toast.error('创建新页面失败');
      }
    } catch {
      toast.error('创建新页面时发生错误');
    }
  };
}

/**
 * Deletes a document; on success its tab closes, and a save still waiting for it is dropped,
 * since it could only be refused.
 */
export function deleteDocument(view_id: ViewId) {
  return async (dispatch: AppDispatch): Promise<boolean> => {
    try {
      const outcome = await dispatch(removeNoteView(view_id));
      if (!removeNoteView.fulfilled.match(outcome)) {
        toast.error('删除文档失败');
        return false;
      }
      documentSaves.discard(view_id);
      dispatch(closeTab(view_id));
      toast.success('文档已成功删除');
      return true;
    } catch {
      toast.error('删除文档时发生错误');
      return false;
    }
  };
}
