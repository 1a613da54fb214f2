import { createSlice } from '@reduxjs/toolkit';
import {
  createNewView,
  loadNoteFavorites,
  loadNoteViewContent,
  loadPrivatePages,
  removeNoteView,
  renameNote,
  toggleNoteFavorite,
} from './noteOperations';
import type { PageEntry, ViewId } from './noteTypes';

export interface NoteState {
  privatePages: PageEntry[];
  favorites: PageEntry[];
  /** Document content last loaded per `view_id` (keys are the ids as text). */
  contentsById: Record<string, unknown>;
}

export const initialNoteState: NoteState = { privatePages: [], favorites: [], contentsById: {} };

function entriesOf(state: NoteState, view_id: ViewId): PageEntry[] {
  return [...state.privatePages, ...state.favorites].filter((p) => p.view_id === view_id);
}

// Every change comes from an operation's success; a failure leaves the lists as they were.
const noteSlice = createSlice({
  name: 'note',
  initialState: initialNoteState,
  reducers: {},
  extraReducers: (builder) => {
    builder
      .addCase(loadPrivatePages.fulfilled, (state, action) => {
        state.privatePages = action.payload;
      })
      .addCase(loadNoteFavorites.fulfilled, (state, action) => {
        state.favorites = action.payload;
      })
      .addCase(loadNoteViewContent.fulfilled, (state, action) => {
        state.contentsById[String(action.payload.view_id)] = action.payload.content;
      })
      .addCase(createNewView.fulfilled, (state, action) => {
        state.privatePages.unshift({ view_id: action.payload.view_id, name: action.payload.name });
      })
      .addCase(removeNoteView.fulfilled, (state, action) => {
        const gone = action.payload;
        state.privatePages = state.privatePages.filter((p) => p.view_id !== gone);
        state.favorites = state.favorites.filter((p) => p.view_id !== gone);
      })
      .addCase(renameNote.fulfilled, (state, action) => {
        for (const entry of entriesOf(state, action.payload.view_id)) {
          entry.name = action.payload.newName;
        }
      })
      .addCase(toggleNoteFavorite.fulfilled, (state, action) => {
        const { view_id, name, status } = action.payload;
        if (status === 1) {
          if (!state.favorites.some((p) => p.view_id === view_id)) {
            state.favorites.unshift({ view_id, name, is_favorite: 1 });
          }
        } else {
          state.favorites = state.favorites.filter((p) => p.view_id !== view_id);
        }
        for (const entry of entriesOf(state, view_id)) entry.is_favorite = status;
      });
  },
});

export default noteSlice.reducer;
