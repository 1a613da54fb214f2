import { combineReducers, configureStore } from '@reduxjs/toolkit';
import userReducer from '../account/userSlice';
import chatReducer from '../chat/chatSlice';
import modelReducer from '../models/modelSlice';
import modelTypeReducer from '../models/modelTypeSlice';
import providerReducer from '../models/providerSlice';
import noteReducer from '../notes/noteSlice';
import proxyReducer from './proxySlice';
import searchReducer from './searchSlice';
import uiReducer from './uiSlice';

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

export type RootState = ReturnType<typeof rootReducer>;

/** One store per document; tests pass a partial state to start from. */
export function makeStore(preloadedState?: Partial<RootState>) {
  return configureStore({ reducer: rootReducer, preloadedState, devTools: false });
}

export type AppStore = ReturnType<typeof makeStore>;
export type AppDispatch = AppStore['dispatch'];
