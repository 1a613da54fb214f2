import { createSlice, type PayloadAction } from '@reduxjs/toolkit';

export interface SearchState {
  keyword: string;
}

const initialSearchState: SearchState = { keyword: '' };

const searchSlice = createSlice({
  name: 'search',
  initialState: initialSearchState,
  reducers: {
    setKeyword(state, action: PayloadAction<string>) {
      state.keyword = action.payload;
    },
    clearKeyword(state) {
      state.keyword = '';
    },
  },
});

export const { setKeyword, clearKeyword } = searchSlice.actions;
export default searchSlice.reducer;
