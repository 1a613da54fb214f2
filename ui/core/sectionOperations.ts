import {
  handleCreateChat,
  loadChatHistory,
  loadFavoriteChats,
  selectChat,
} from '../chat/chatOperations';
import type { AppDispatch } from './store';
import type { Section, TabId, TabType } from './uiSlice';

// The sections' own operations that the frame starts: list loads, bringing a tab's item back,
// a new conversation. A section registers its operations here, so the frame starts them
// without knowing the section. The conversations' entries are still written in below.

export interface SectionHooks {
  /** Requests the section's lists again. */
  loadLists(dispatch: AppDispatch): void;
  /** Loads the item of one of the section's tabs. */
  loadItem(dispatch: AppDispatch, id: TabId): void;
}

const registered = new Map<Section, SectionHooks>();

/** Makes the frame start `hooks` for `section`; a later registration replaces an earlier. */
export function registerSection(section: TabType, hooks: SectionHooks): void {
  registered.set(section, hooks);
}

export const sectionOperations = {
  /** Requests the lists of `section` again. */
  loadLists(dispatch: AppDispatch, section: Section) {
    if (section === 'ai') {
      void dispatch(loadChatHistory());
      void dispatch(loadFavoriteChats());
      return;
    }
    registered.get(section)?.loadLists(dispatch);
  },
  /** Opens a conversation: its messages, its model, its unread mark cleared. */
  openChat(dispatch: AppDispatch, id: TabId) {
    void dispatch(selectChat(id));
  },
  /** Loads a document's content into the notes store. */
  loadNoteContent(dispatch: AppDispatch, id: TabId) {
    registered.get('notes')?.loadItem(dispatch, id);
  },
  /** Starts a new conversation with its defaults. */
  createChat(dispatch: AppDispatch) {
    void dispatch(handleCreateChat({}));
  },
};
