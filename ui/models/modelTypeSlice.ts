import { createSlice, isAnyOf } from '@reduxjs/toolkit';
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

/** What a create sends: a name, a lower-case value, free text and an icon data URL or "". */
export type ModelTypeFields = {
  type_name: string;
  type_value: string;
  description: string;
  model_icon: string;
};

interface ModelTypeState {
  modelTypes: ModelType[];
  loading: boolean;
  error: string | null;
}

const initialModelTypeState: ModelTypeState = {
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

/** Creates a type; resolves with the type as sent plus the service's new `type_id`. */
export const createModelType = createAppAsyncThunk(
  'modelType/createModelType',
  async (fields: ModelTypeFields, { rejectWithValue }) => {
    const { type_name, type_value, description, model_icon } = fields;
    const sent = { type_name, type_value, description, model_icon };
    try {
      const reply = await postService(
        '/api/vip/lumo_chat/create_model_type',
        sent,
        '创建模型类型失败',
      );
      return { ...sent, type_id: reply.TypeId as ModelType['type_id'] };
    } catch (error) {
      return rejectWithValue(errorMessage(error) || '创建模型类型失败');
    }
  },
);

const modelTypeSlice = createSlice({
  name: 'modelType',
  initialState: initialModelTypeState,
  reducers: {},
  extraReducers: (builder) => {
    builder
      .addCase(getModelTypeList.fulfilled, (state, action) => {
        state.modelTypes = action.payload;
      })
      .addCase(createModelType.fulfilled, (state, action) => {
        state.modelTypes.push(action.payload);
      })
      .addMatcher(isAnyOf(getModelTypeList.pending, createModelType.pending), (state) => {
        state.loading = true;
        state.error = null;
      })
      .addMatcher(isAnyOf(getModelTypeList.fulfilled, createModelType.fulfilled), (state) => {
        state.loading = false;
      })
      .addMatcher(isAnyOf(getModelTypeList.rejected, createModelType.rejected), (state, action) => {
        state.loading = false;
        state.error = action.payload ?? action.error.message ?? null;
      });
  },
});

export default modelTypeSlice.reducer;
