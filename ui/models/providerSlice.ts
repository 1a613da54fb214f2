import { createSlice, isAnyOf } from '@reduxjs/toolkit';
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

/** What the form sends; `user_id` keys the record to its owner on the service's side. */
export interface ProviderFields {
  provider: string;
  provider_name: string;
  key: string;
  secret: string;
  baseurl: string;
  organization: string;
  project: string;
  IsContentArray: number;
  provider_icon: string;
}

type UserId = string | number | undefined;

export const createProvider = createAppAsyncThunk(
  'provider/createProvider',
  async (arg: { user_id: UserId } & ProviderFields, { rejectWithValue }) => {
    const body = {
      user_id: arg.user_id,
      provider: arg.provider,
      provider_name: arg.provider_name,
      key: arg.key,
      secret: arg.secret,
      baseurl: arg.baseurl,
      organization: arg.organization,
      project: arg.project,
      IsContentArray: arg.IsContentArray,
      provider_icon: arg.provider_icon,
    };
    try {
      return await postService('/api/vip/lumo_chat/create_provider', body, '创建提供商失败');
    } catch (error) {
      return rejectWithValue(errorMessage(error) || '创建提供商失败');
    }
  },
);

/** Sends only the fields the caller passes besides the two keys: the ones that changed. */
export const updateProvider = createAppAsyncThunk(
  'provider/updateProvider',
  async (
    arg: { user_id: UserId; provider_id: Provider['provider_id'] } & Partial<ProviderFields>,
    { rejectWithValue },
  ) => {
    try {
      return await postService('/api/vip/lumo_chat/update_provider', arg, '更新提供商失败');
    } catch (error) {
      return rejectWithValue(errorMessage(error) || '更新提供商失败');
    }
  },
);

export const deleteProvider = createAppAsyncThunk(
  'provider/deleteProvider',
  async (arg: { user_id: UserId; provider_id: Provider['provider_id'] }, { rejectWithValue }) => {
    try {
      await postService(
        '/api/vip/lumo_chat/delete_provider',
        { user_id: arg.user_id, provider_id: arg.provider_id },
        '删除提供商失败',
      );
      return arg.provider_id;
    } catch (error) {
      return rejectWithValue(errorMessage(error) || '删除提供商失败');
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
      })
      .addCase(deleteProvider.fulfilled, (state, action) => {
        state.loading = false;
        state.providers = state.providers.filter((p) => p.provider_id !== action.payload);
      })
      .addMatcher(isAnyOf(createProvider.fulfilled, updateProvider.fulfilled), (state) => {
        state.loading = false;
      })
      .addMatcher(
        isAnyOf(createProvider.pending, updateProvider.pending, deleteProvider.pending),
        (state) => {
          state.loading = true;
          state.error = null;
        },
      )
      .addMatcher(
        isAnyOf(createProvider.rejected, updateProvider.rejected, deleteProvider.rejected),
        (state, action) => {
          state.loading = false;
          state.error = action.payload ?? action.error.message ?? null;
        },
      );
  },
});

export const { resetProviderState } = providerSlice.actions;
export default providerSlice.reducer;
