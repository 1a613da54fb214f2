import { createSlice, type PayloadAction } from '@reduxjs/toolkit';

// A proxy configuration record. Registered so that the store's shape is complete; nothing in
// the interface reads it yet.
export interface ProxyState {
  config: Record<string, unknown> | null;
  loading: boolean;
  error: string | null;
}

const initialProxyState: ProxyState = { config: null, loading: false, error: null };

const proxySlice = createSlice({
  name: 'proxy',
  initialState: initialProxyState,
  reducers: {
    setProxyConfig(state, action: PayloadAction<Record<string, unknown> | null>) {
      state.config = action.payload;
    },
  },
});

export default proxySlice.reducer;
