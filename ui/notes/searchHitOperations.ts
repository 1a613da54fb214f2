import { switchSection } from '../core/sections';
import type { AppDispatch } from '../core/storeTypes';
import { openDocument } from './openDocument';
import type { ViewId } from './noteTypes';

/**
 * Opens a document that a search in the chat found: the notes section comes forward and the
 * document opens in its tab, as from the notes' own list (a document deleted since the search
 * fails to load, and the load says so). Resolves to whether the document is shown.
 */
export function openFoundDocument(view_id: ViewId) {
  return async (dispatch: AppDispatch): Promise<boolean> => {
    dispatch(switchSection('notes'));
    return dispatch(openDocument(view_id));
  };
}
