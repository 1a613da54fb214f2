import { registerSection } from '../core/sectionOperations';
import { loadNoteFavorites, loadNoteViewContent, loadPrivatePages } from './noteOperations';
import { documentSaves, flushWhenLeaving } from './saving/documentSaves';

// What the frame starts for the notes section, and the saves that must not be lost when the
// user leaves. Runs once, when the notes section's module is first loaded.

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

flushWhenLeaving(documentSaves);
