import { createAsyncThunk } from '@reduxjs/toolkit';
import type { AppDispatch, RootState } from './storeTypes';

// Async operations reject with a plain message, never with an exception into their caller.
export const createAppAsyncThunk = createAsyncThunk.withTypes<{
  state: RootState;
  dispatch: AppDispatch;
  rejectValue: string;
}>();
