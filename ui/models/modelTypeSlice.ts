import { createSlice } from '@reduxjs/toolkit';
import { errorMessage } from '../core/request';
import { postService } from '../core/serviceCall';
import { createAppAsyncThunk } from '../core/thunk';

/** A model type as the service sends it; every field is kept. */
export interface ModelType {
  type_id: string | number;
  type_name: string;
  type_value: string;
  description: string;
  model_icon: string;
  default_provider?: string;
  [field: string]: unknown;
}

export interface ModelTypeState {
  modelTypes: ModelType[];
  loading: boolean;
  error: string | null;
}

export const initialModelTypeState: ModelTypeState = {
  modelTypes: [],
  loading: false,
  error: null,
};

/** Lists the model types; the request carries no body. */
export const getModelTypeList = createAppAsyncThunk(
  'modelType/getModelTypeList',
  async (_: void, { rejectWithValue }) => {
    try {
      const reply = await postService(
        '/api/vip/lumo_chat/get_model_type_list',
        undefined,
        '获取模型类型列表失败',
      );
      return (Array.isArray(reply.ModelTypes) ? reply.ModelTypes : []) as ModelType[];
    } catch (error) {
      return rejectWithValue(errorMessage(error) || '获取模型类型列表失败');
    }
  },
);

const modelTypeSlice = createSlice({
  name: 'modelType',
  initialState: initialModelTypeState,
  reducers: {},
  extraReducers: (builder) => {
    builder
      .addCase(getModelTypeList.pending, (state) => {
        state.loading = true;
        state.error = null;
      })
      .addCase(getModelTypeList.fulfilled, (state, action) => {
        state.loading = false;
        state.modelTypes = action.payload;
      })
      .addCase(getModelTypeList.rejected, (state, action) => {
        state.loading = false;
        state.error = action.payload ?? action.error.message ?? null;
      });
  },
});

export default modelTypeSlice.reducer;
