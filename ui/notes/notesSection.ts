import { registerSection } from '../core/sectionOperations';
import { registerSectionPage } from '../core/sectionPages';
import { registerTabIcon } from '../core/tabIcons';
import { setSelectedViewId } from '../core/uiSlice';
import { loadNoteFavorites, loadNoteViewContent, loadPrivatePages } from './noteOperations';
import NoteTabIcon from './NoteTabIcon';
import { documentSaves, flushWhenLeaving } from './saving/documentSaves';

// What the frame starts for the notes section, its page, how its tabs look, and the saves that must not
// be lost when the user leaves. Runs once, when the notes section's module is first loaded.

registerSection('notes', {
  loadLists(dispatch) {
    // Both at once: the favourites do not wait for the private pages.
    void dispatch(loadPrivatePages());
    void dispatch(loadNoteFavorites());
  },
  loadItem(dispatch, id) {
    // The sidebar marks the document; one already held is shown as it stands, unsaved edits too.
    dispatch(setSelectedViewId(id));
    dispatch((_, getState) => {
      if (!getState().note.contentsById[String(id)]) void dispatch(loadNoteViewContent(id));
    });
  },
});

registerSectionPage('notes', () => import('./NotesArea'));

registerTabIcon('notes', NoteTabIcon);

flushWhenLeaving(documentSaves);
