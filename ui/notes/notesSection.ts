import { registerSection } from '../core/sectionOperations';
import { registerTabIcon } from '../core/tabIcons';
import { loadNoteFavorites, loadNoteViewContent, loadPrivatePages } from './noteOperations';
import NoteTabIcon from './NoteTabIcon';
import { documentSaves, flushWhenLeaving } from './saving/documentSaves';

// What the frame starts for the notes section, how its tabs look, and the saves that must not
// be lost when the user leaves. Runs once, when the notes section's module is first loaded.

registerSection('notes', {
  loadLists(dispatch) {
    // Both at once: the favourites do not wait for the private pages.
    void dispatch(loadPrivatePages());
    void dispatch(loadNoteFavorites());
  },
  loadItem(dispatch, id) {
    void dispatch(loadNoteViewContent(id));
  },
});

registerTabIcon('notes', NoteTabIcon);

flushWhenLeaving(documentSaves);
