import {
  handleCreateChat,
  loadChatHistory,
  loadFavoriteChats,
  selectChat,
} from '../chat/chatOperations';
import type { AppDispatch } from './store';
import type { Section, TabId } from './uiSlice';

// The sections' own operations that the frame starts: list loads, bringing a tab's item back,
// a new conversation. Gathered here so the frame has one place that knows the sections.
// The notes store has no service calls yet; its entries stay empty until it does.

export const sectionOperations = {
  /** Requests the lists of `section` again. */
  loadLists(dispatch: AppDispatch, section: Section) {
    if (section === 'ai') {
      void dispatch(loadChatHistory());
      void dispatch(loadFavoriteChats());
    }
  },
  /** Opens a conversation: its messages, its model, its unread mark cleared. */
  openChat(dispatch: AppDispatch, id: TabId) {
    void dispatch(selectChat(id));
  },
  /** Loads a document's content into the notes store. */
  loadNoteContent(_dispatch: AppDispatch, _id: TabId) {},
  /** Starts a new conversation with its defaults. */
  createChat(dispatch: AppDispatch) {
    void dispatch(handleCreateChat({}));
  },
};
