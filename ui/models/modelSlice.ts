import { createSlice, isAnyOf } from '@reduxjs/toolkit';
import { errorMessage } from '../core/request';
import { postService } from '../core/serviceCall';
import { createAppAsyncThunk } from '../core/thunk';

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

export type ModelId = Model['model_id'];

/** The fields a create sends; an update adds `model_id`. */
export type ModelFields = {
  model_label: string;
  model_value: string;
  model_type: string;
  model_provider: string;
};

export interface ModelState {
  models: Model[];
  /** A list load has succeeded since sign-in, so an empty list really is empty. */
  listLoaded: boolean;
  loading: boolean;
  error: string | null;
}

export const initialModelState: ModelState = {
  models: [],
  listLoaded: false,
  loading: false,
  error: null,
};

/** POSTs one model request; fails with the wrapper's or the reply's message, else `fallback`. */
function modelCall(path: string, body: unknown, fallback: string) {
  return postService(`/api/vip/lumo_chat/${path}`, body, fallback);
}

/** Lists the user's models; sign-in passes `userid`, other callers nothing (body `{}`). */
export const getModelList = createAppAsyncThunk(
  'model/getModelList',
  async (arg: { userid?: string | number } | undefined, { rejectWithValue }) => {
    const body = arg?.userid !== undefined ? { userid: arg.userid } : {};
    try {
      const reply = await modelCall('get_model_list', body, '获取模型列表失败');
      return (Array.isArray(reply.Models) ? reply.Models : []) as Model[];
    } catch (error) {
      return rejectWithValue(errorMessage(error));
    }
  },
);

export const createModel = createAppAsyncThunk(
  'model/createModel',
  async (fields: ModelFields, { rejectWithValue }) => {
    const { model_label, model_value, model_type, model_provider } = fields;
    try {
      return await modelCall(
        'create_model',
        { model_label, model_value, model_type, model_provider },
        '创建模型失败',
      );
    } catch (error) {
      return rejectWithValue(errorMessage(error));
    }
  },
);

export const updateModel = createAppAsyncThunk(
  'model/updateModel',
  async (fields: ModelFields & { model_id: ModelId }, { rejectWithValue }) => {
    const { model_id, model_label, model_value, model_type, model_provider } = fields;
    try {
      return await modelCall(
        'update_model',
        { model_id, model_label, model_value, model_type, model_provider },
        '更新模型失败',
      );
    } catch (error) {
      return rejectWithValue(errorMessage(error));
    }
  },
);

/** The delete, enable and disable calls: `model_id` in, the same `model_id` out. */
function byIdOperation(name: string, path: string, fallback: string) {
  return createAppAsyncThunk(name, async (model_id: ModelId, { rejectWithValue }) => {
    try {
      await modelCall(path, { model_id }, fallback);
      return model_id;
    } catch (error) {
      return rejectWithValue(errorMessage(error));
    }
  });
}

export const deleteModel = byIdOperation('model/deleteModel', 'delete_model', '删除模型失败');
export const enableModel = byIdOperation('model/enableModel', 'enable_model', '启用模型失败');
export const disableModel = byIdOperation('model/disableModel', 'disable_model', '禁用模型失败');

function setValid(state: ModelState, model_id: ModelId, is_valid: number) {
  for (const model of state.models) if (model.model_id === model_id) model.is_valid = is_valid;
}

const anyPending = isAnyOf(
  getModelList.pending,
  createModel.pending,
  updateModel.pending,
  deleteModel.pending,
  enableModel.pending,
  disableModel.pending,
);
const anyFulfilled = isAnyOf(
  getModelList.fulfilled,
  createModel.fulfilled,
  updateModel.fulfilled,
  deleteModel.fulfilled,
  enableModel.fulfilled,
  disableModel.fulfilled,
);
const anyRejected = isAnyOf(
  getModelList.rejected,
  createModel.rejected,
  updateModel.rejected,
  deleteModel.rejected,
  enableModel.rejected,
  disableModel.rejected,
);

const modelSlice = createSlice({
  name: 'model',
  initialState: initialModelState,
  reducers: {
    resetModelState(state) {
      state.models = [];
      state.listLoaded = false;
      state.loading = false;
      state.error = null;
    },
  },
  extraReducers: (builder) => {
    builder
      .addCase(getModelList.fulfilled, (state, action) => {
        state.models = action.payload;
        state.listLoaded = true;
      })
      .addCase(deleteModel.fulfilled, (state, action) => {
        state.models = state.models.filter((m) => m.model_id !== action.payload);
      })
      .addCase(enableModel.fulfilled, (state, action) => setValid(state, action.payload, 1))
      .addCase(disableModel.fulfilled, (state, action) => setValid(state, action.payload, 0))
      // Every model operation drives the one loading flag and error.
      .addMatcher(anyPending, (state) => {
        state.loading = true;
        state.error = null;
      })
      .addMatcher(anyFulfilled, (state) => {
        state.loading = false;
      })
      .addMatcher(anyRejected, (state, action) => {
        state.loading = false;
        state.error = action.payload ?? action.error.message ?? null;
      });
  },
});

export const { resetModelState } = modelSlice.actions;
export default modelSlice.reducer;
