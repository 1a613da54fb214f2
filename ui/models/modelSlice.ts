import { createSlice } from '@reduxjs/toolkit';
import { postService } from '../core/serviceCall';
import { createAppAsyncThunk } from '../core/thunk';
import { errorMessage } from '../core/request';

/** A model as the service sends it; every field is kept. */
export interface Model {
  model_id: string | number;
  model_label: string;
  model_value: string;
  model_type: string;
  model_provider: string;
  provider_name?: string;
  provider_icon?: string;
  is_valid?: number;
  created_time?: string;
  [field: string]: unknown;
}

export interface ModelState {
  models: Model[];
  loading: boolean;
  error: string | null;
}

export const initialModelState: ModelState = { models: [], loading: false, error: null };

/** Lists the user's models; sign-in passes `userid`, other callers nothing (body `{}`). */
export const getModelList = createAppAsyncThunk(
  'model/getModelList',
  async (arg: { userid?: string | number } | undefined, { rejectWithValue }) => {
    const body = arg?.userid !== undefined ? { userid: arg.userid } : {};
    try {
      const reply = await postService(
        '/api/vip/lumo_chat/get_model_list',
        body,
        '获取模型列表失败',
      );
      return (Array.isArray(reply.Models) ? reply.Models : []) as Model[];
    } catch (error) {
      return rejectWithValue(errorMessage(error) || '获取模型列表失败');
    }
  },
);

const modelSlice = createSlice({
  name: 'model',
  initialState: initialModelState,
  reducers: {
    resetModelState(state) {
      state.models = [];
      state.loading = false;
      state.error = null;
    },
  },
  extraReducers: (builder) => {
    builder
      .addCase(getModelList.pending, (state) => {
        state.loading = true;
        state.error = null;
      })
      .addCase(getModelList.fulfilled, (state, action) => {
        state.loading = false;
        state.models = action.payload;
      })
      .addCase(getModelList.rejected, (state, action) => {
        state.loading = false;
        state.error = action.payload ?? action.error.message ?? null;
      });
  },
});

export const { resetModelState } = modelSlice.actions;
export default modelSlice.reducer;
