import { describe, expect, it } from 'vitest';
import {
  filterModels,
  isDisabled,
  typeDisplayName,
  typeFilterLabel,
  typeFilterOptions,
  typeValueFromName,
} from './modelFilter';
import type { Model } from './modelSlice';
import type { ModelType } from './modelTypeSlice';
import { nextSort, sortRecords, type SortState } from './sorting';

const model = (id: number, fields: Partial<Model>): Model => ({
  model_id: id,
  model_label: '',
  model_value: '',
  model_type: 'chat',
  model_provider: 'openai',
  ...fields,
});

const models = [
  model(1, { model_label: 'GPT-4 Turbo', model_value: 'gpt-4-turbo', provider_name: 'OpenAI' }),
  model(2, { model_label: 'Claude', model_value: 'claude-3', model_type: 'vision' }),
  model(3, { model_label: 'bge', model_value: 'bge-m3', model_type: 'embedding' }),
  model(4, { model_label: 'Qwen', model_value: 'qwen-max', model_provider: 'dashscope' }),
];

const types: ModelType[] = [
  { type_id: 1, type_name: '对话', type_value: 'chat', description: '', model_icon: '' },
  { type_id: 2, type_name: '', type_value: 'vision', description: '', model_icon: '' },
];

describe('filterModels', () => {
  it.each([
    ['', 'all', [1, 2, 3, 4]],
    ['GPT', 'all', [1]],
    ['openai', 'all', [1]], // the provider's name
    ['dashscope', 'all', []], // the provider identifier is not searched
    ['VISION', 'all', [2]], // the type value
    ['3', 'all', [2, 3]],
    ['', 'chat', [1, 4]],
    ['qwen', 'chat', [4]],
    ['qwen', 'vision', []],
  ])('search %j with type %j', (search, type, ids) => {
    expect(filterModels(models, search, type).map((m) => m.model_id)).toEqual(ids);
  });
});

describe('three clicks on a header', () => {
  it('sort ascending, descending, ascending again; equal values keep their order', () => {
    const list = [
      model(1, { model_label: 'b' }),
      model(2, { model_label: 'a' }),
      model(3, { model_label: 'B' }),
      model(4, { model_label: 'a' }),
    ];
    let sort: SortState | null = null;
    expect(sortRecords(list, sort).map((m) => m.model_id)).toEqual([1, 2, 3, 4]);
    const orders: (string | number)[][] = [];
    for (let click = 0; click < 3; click++) {
      sort = nextSort(sort, 'model_label');
      orders.push(sortRecords(list, sort).map((m) => m.model_id));
    }
    // Character codes: "B" (66) sorts before "a" (97) and "b" (98).
    expect(orders).toEqual([
      [3, 2, 4, 1],
      [1, 2, 4, 3],
      [3, 2, 4, 1],
    ]);
  });

  it('a click on another column starts it ascending', () => {
    expect(nextSort({ key: 'model_label', direction: 'desc' }, 'model_value')).toEqual({
      key: 'model_value',
      direction: 'asc',
    });
  });

  it('missing values sort as empty text', () => {
    const list = [model(1, { model_label: 'x' }), { ...model(2, {}), model_label: undefined }];
    const ids = sortRecords(list as Model[], { key: 'model_label', direction: 'asc' }).map(
      (m) => m.model_id,
    );
    expect(ids).toEqual([2, 1]);
  });
});

describe('type filter and names', () => {
  it('offers "all" then every type in order, labelled by name, else value', () => {
    expect(typeFilterOptions(types)).toEqual(['all', 'chat', 'vision']);
    expect(typeFilterOptions(types).map((v) => typeFilterLabel(v, types))).toEqual([
      '全部',
      '对话',
      'vision',
    ]);
  });

  it('shows a type that matches nothing by its raw value', () => {
    expect(typeDisplayName('local_gguf', types)).toBe('local_gguf');
    expect(typeDisplayName('chat', types)).toBe('对话');
  });

  it.each([
    [0, true],
    ['0', true],
    [1, false],
    [undefined, false],
    [null, false],
  ])('is_valid %j disabled: %s', (is_valid, disabled) => {
    expect(isDisabled({ is_valid } as Model)).toBe(disabled);
  });

  it('proposes a type value from the name', () => {
    expect(typeValueFromName('Local  Model\tX')).toBe('local_model_x');
  });
});
