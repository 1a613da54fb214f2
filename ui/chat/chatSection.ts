import { registerSection } from '../core/sectionOperations';
import { registerSectionPage } from '../core/sectionPages';
import { registerTabIcon } from '../core/tabIcons';
import { handleCreateChat, loadChatHistory, loadFavoriteChats, selectChat } from './chatOperations';
import ChatTabIcon from './ChatTabIcon';

// What the frame starts for the conversations, their page and how their tabs look. Runs once, when the
// chat section's module is first loaded.

registerSection('ai', {
  loadLists(dispatch) {
    void dispatch(loadChatHistory());
    void dispatch(loadFavoriteChats());
  },
  loadItem(dispatch, id) {
    // Its messages, its model, its unread mark cleared.
    void dispatch(selectChat(id));
  },
  createItem(dispatch) {
    void dispatch(handleCreateChat({}));
  },
});

registerSectionPage('ai', () => import('./ChatPage'));
registerTabIcon('ai', ChatTabIcon);
