import { createSlice } from '@reduxjs/toolkit';

export type ViewId = string | number;

/** A notes page entry as the service sends it; every field is kept. */
export interface PageEntry {
  view_id: ViewId;
  name: string;
  is_favorite?: number;
  [field: string]: unknown;
}

export interface NoteState {
  privatePages: PageEntry[];
  favorites: PageEntry[];
  /** Document content last loaded per `view_id` (keys are the ids as text). */
  contentsById: Record<string, unknown>;
}

export const initialNoteState: NoteState = { privatePages: [], favorites: [], contentsById: {} };

// The list and document operations attach here as extra reducers.
const noteSlice = createSlice({
  name: 'note',
  initialState: initialNoteState,
  reducers: {},
});

export default noteSlice.reducer;
