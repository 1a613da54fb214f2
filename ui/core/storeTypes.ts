import type { Dispatch, Store, ThunkDispatch, UnknownAction } from '@reduxjs/toolkit';
import type { ProxyState } from './proxySlice';
import type { SearchState } from './searchSlice';
import type { UiState } from './uiSlice';

/**
 * The whole store's state. The frame's own slices are named here; the application that
 * assembles the store adds the features' slices to this interface, so the frame and the
 * features read one typed state without the frame importing any feature.
 */
export interface RootState {
  ui: UiState;
  search: SearchState;
  proxy: ProxyState;
}

export type AppDispatch = ThunkDispatch<RootState, undefined, UnknownAction> &
  Dispatch<UnknownAction>;

export type AppStore = Omit<Store<RootState>, 'dispatch'> & { dispatch: AppDispatch };
