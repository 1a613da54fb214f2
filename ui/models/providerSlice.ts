import { createSlice } from '@reduxjs/toolkit';
import { errorMessage } from '../core/request';
import { postService } from '../core/serviceCall';
import { createAppAsyncThunk } from '../core/thunk';

/** A provider record as the service sends it; every field is kept. */
export interface Provider {
  provider_id: string | number;
  provider: string;
  provider_name: string;
  key?: string;
  secret?: string;
  baseurl?: string;
  organization?: string;
  project?: string;
  IsContentArray?: number;
  provider_icon?: string;
  description?: string;
  [field: string]: unknown;
}

export interface ProviderState {
  providers: Provider[];
  loading: boolean;
  error: string | null;
}

export const initialProviderState: ProviderState = { providers: [], loading: false, error: null };

/** Lists the user's providers; sign-in passes `user_id`, other callers nothing (body `{}`). */
export const getProviderList = createAppAsyncThunk(
  'provider/getProviderList',
  async (arg: { user_id?: string | number } | undefined, { rejectWithValue }) => {
    const body = arg?.user_id !== undefined ? { user_id: arg.user_id } : {};
    try {
      const reply = await postService(
        '/api/vip/lumo_chat/get_provider_list',
        body,
        '获取提供商列表失败',
      );
      return (Array.isArray(reply.Providers) ? reply.Providers : []) as Provider[];
    } catch (error) {
      return rejectWithValue(errorMessage(error) || '获取提供商列表失败');
    }
  },
);

const providerSlice = createSlice({
  name: 'provider',
  initialState: initialProviderState,
  reducers: {
    resetProviderState(state) {
      state.providers = [];
      state.loading = false;
      state.error = null;
    },
  },
  extraReducers: (builder) => {
    builder
      .addCase(getProviderList.pending, (state) => {
        state.loading = true;
        state.error = null;
      })
      .addCase(getProviderList.fulfilled, (state, action) => {
        state.loading = false;
        state.providers = action.payload;
      })
      .addCase(getProviderList.rejected, (state, action) => {
        state.loading = false;
        state.error = action.payload ?? action.error.message ?? null;
      });
  },
});

export const { resetProviderState } = providerSlice.actions;
export default providerSlice.reducer;
