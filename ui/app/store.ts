import { combineReducers, configureStore } from '@reduxjs/toolkit';
import userReducer from '../account/userSlice';
import chatReducer from '../chat/chatSlice';
import proxyReducer from '../core/proxySlice';
import searchReducer from '../core/searchSlice';
import type { AppStore, RootState } from '../core/storeTypes';
import uiReducer from '../core/uiSlice';
import modelReducer from '../models/modelSlice';
import modelTypeReducer from '../models/modelTypeSlice';
import providerReducer from '../models/providerSlice';
import noteReducer from '../notes/noteSlice';

const rootReducer = combineReducers({
  user: userReducer,
  ui: uiReducer,
  chat: chatReducer,
  note: noteReducer,
  search: searchReducer,
  model: modelReducer,
  provider: providerReducer,
  modelType: modelTypeReducer,
  proxy: proxyReducer,
});

type AssembledState = ReturnType<typeof rootReducer>;

// The frame's state type learns the features' slices from the reducers combined here.
declare module '../core/storeTypes' {
  interface RootState extends AssembledState {}
}

/** One store per document; tests pass a partial state to start from. */
export function makeStore(preloadedState?: Partial<RootState>): AppStore {
  return configureStore({ reducer: rootReducer, preloadedState, devTools: false });
}
