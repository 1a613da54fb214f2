import { afterEach, describe, expect, it, vi } from 'vitest';
import type { AppStore } from '../core/storeTypes';
import { makeStore } from '../app/store';
import { fakeWrapperService, holdRequests } from '../test/fakeService';
import {
  createModel,
  deleteModel,
  disableModel,
  enableModel,
  getModelList,
  updateModel,
  type Model,
} from './modelSlice';
import { createModelType, getModelTypeList, type ModelType } from './modelTypeSlice';

const model = (model_id: number, is_valid?: number): Model => ({
  model_id,
  model_label: `M${model_id}`,
  model_value: `m-${model_id}`,
  model_type: 'openai',
  model_provider: 'p1',
  ...(is_valid === undefined ? {} : { is_valid }),
  extra: 'kept',
});

const type = (type_id: number, type_value: string): ModelType => ({
  type_id,
  type_name: type_value.toUpperCase(),
  type_value,
  description: '',
  model_icon: '',
});

let service: ReturnType<typeof fakeWrapperService> | undefined;
afterEach(() => {
  service?.restore();
  vi.restoreAllMocks();
});

function storeWith(models: Model[], modelTypes: ModelType[] = []) {
  return makeStore({
    model: { models, listLoaded: true, loading: false, error: null },
    modelType: { modelTypes, loading: false, error: null },
  });
}

const fields = { model_label: 'L', model_value: 'v', model_type: 't', model_provider: 'p' };

describe('model operations', () => {
  it.each([
    {
      name: 'disable keeps the model with is_valid 0',
      run: (s: AppStore) => s.dispatch(disableModel(2)),
      path: 'disable_model',
      body: { model_id: 2 },
      models: [model(1), model(2, 0)],
    },
    {
      name: 'enable sets is_valid 1',
      run: (s: AppStore) => s.dispatch(enableModel(2)),
      path: 'enable_model',
      body: { model_id: 2 },
      models: [model(1), model(2, 1)],
    },
    {
      name: 'delete removes the model',
      run: (s: AppStore) => s.dispatch(deleteModel(1)),
      path: 'delete_model',
      body: { model_id: 1 },
      models: [model(2, 0)],
    },
    {
      name: 'create sends the four fields and leaves the list to the caller',
      run: (s: AppStore) => s.dispatch(createModel({ ...fields, model_id: 9 } as typeof fields)),
      path: 'create_model',
      body: fields,
      models: [model(1), model(2, 0)],
    },
    {
      name: 'update sends the id and the four fields',
      run: (s: AppStore) => s.dispatch(updateModel({ ...fields, model_id: 1 })),
      path: 'update_model',
      body: { model_id: 1, ...fields },
      models: [model(1), model(2, 0)],
    },
  ])('$name', async ({ run, path, body, models }) => {
    service = fakeWrapperService(() => ({ Status: 200 }));
    const store = storeWith([model(1), model(2, 0)]);
    const outcome = await run(store);
    expect(outcome.meta.requestStatus).toBe('fulfilled');
    expect(service.calls).toEqual([
      expect.objectContaining({ path: `/api/vip/lumo_chat/${path}`, body }),
    ]);
    expect(store.getState().model).toEqual({
      models,
      listLoaded: true,
      loading: false,
      error: null,
    });
  });

  it('the list replaces the models whole; without userid the body is {}', async () => {
    service = fakeWrapperService(() => ({ Status: 200, Models: [model(5)] }));
    const store = storeWith([model(1)]);
    await store.dispatch(getModelList(undefined));
    await store.dispatch(getModelList({ userid: 7 }));
    expect(service.calls.map((c) => c.body)).toEqual([{}, { userid: 7 }]);
    expect(store.getState().model.models).toEqual([model(5)]);
  });

  it('loading is set while an enable runs', async () => {
    service = fakeWrapperService(() => ({ Status: 200 }));
    const release = holdRequests('/api/vip/lumo_chat/enable_model');
    const store = storeWith([model(1, 0)]);
    const running = store.dispatch(enableModel(1));
    expect(store.getState().model.loading).toBe(true);
    release();
    await running;
    expect(store.getState().model).toMatchObject({ loading: false, models: [model(1, 1)] });
  });

  it.each([
    { reply: { Status: 500, Message: '模型不存在' }, message: '模型不存在' },
    { reply: { Status: 403, Message: '' }, message: '禁用模型失败' },
    { reply: { Status: 403 }, message: '禁用模型失败' },
  ])('a failed disable ($message) leaves the list and records the message', async (c) => {
    vi.spyOn(console, 'error').mockImplementation(() => {});
    service = fakeWrapperService(() => c.reply);
    const store = storeWith([model(1)]);
    const outcome = await store.dispatch(disableModel(1));
    expect(outcome.meta.requestStatus).toBe('rejected');
    expect(outcome.payload).toBe(c.message);
    expect(store.getState().model).toEqual({
      models: [model(1)],
      listLoaded: true,
      loading: false,
      error: c.message,
    });
  });
});

describe('model type operations', () => {
  it('the list request sends no body; a reply without ModelTypes yields an empty list', async () => {
    service = fakeWrapperService(() => ({ Status: 200 }));
    const store = storeWith([], [type(1, 'qwen')]);
    await store.dispatch(getModelTypeList());
    expect(service.calls).toEqual([
      expect.objectContaining({ path: '/api/vip/lumo_chat/get_model_type_list', body: undefined }),
    ]);
    expect(store.getState().modelType).toEqual({ modelTypes: [], loading: false, error: null });
  });

  it('create appends the type as sent with type_id from TypeId', async () => {
    service = fakeWrapperService(() => ({ Status: 200, TypeId: 42, Other: 'x' }));
    const store = storeWith([], [type(1, 'qwen')]);
    const sent = {
      type_name: 'DeepSeek',
      type_value: 'deepseek',
      description: 'd',
      model_icon: 'data:image/png;base64,AA==',
    };
    const outcome = await store.dispatch(createModelType(sent));
    expect(outcome.meta.requestStatus).toBe('fulfilled');
    expect(service.calls[0]).toMatchObject({
      path: '/api/vip/lumo_chat/create_model_type',
      body: sent,
    });
    expect(store.getState().modelType.modelTypes).toEqual([
      type(1, 'qwen'),
      { ...sent, type_id: 42 },
    ]);
  });

  it('a failed create keeps the list and records the default message', async () => {
    vi.spyOn(console, 'error').mockImplementation(() => {});
    service = fakeWrapperService(() => ({ Status: 500 }));
    const store = storeWith([], [type(1, 'qwen')]);
    const outcome = await store.dispatch(
      createModelType({ type_name: 'a', type_value: 'a', description: '', model_icon: '' }),
    );
    expect(outcome.payload).toBe('服务器错误');
    expect(store.getState().modelType).toEqual({
      modelTypes: [type(1, 'qwen')],
      loading: false,
      error: '服务器错误',
    });
  });
});
