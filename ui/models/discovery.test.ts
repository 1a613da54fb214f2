import { describe, expect, it } from 'vitest';
import { discoveredModels, discoveryRefusal } from './discovery';
import type { Model } from './modelSlice';

const model = (label: string, value: string, provider: string): Model => ({
  model_id: label,
  model_label: label,
  model_value: value,
  model_type: 'openai',
  model_provider: provider,
});

const provider = { provider: 'fake', provider_name: 'Fake' };
const TYPES = ['openai', 'embedding'];

describe('discovered models', () => {
  it('mark models already configured for this provider and keep labels unique', () => {
    const existing = [model('gpt-4o', 'gpt-4o', 'openai'), model('mini', 'gpt-4o-mini', 'fake')];
    const rows = discoveredModels(
      ['gpt-4o', 'gpt-4o-mini', 'text-embedding-3-small'],
      provider,
      existing,
      TYPES,
    );
    expect(rows.map((r) => [r.id, r.label, r.type, r.present, r.chosen])).toEqual([
      // Same value under another provider is not the same model; its label is taken though.
      ['gpt-4o', 'gpt-4o (Fake)', 'openai', false, false],
      ['gpt-4o-mini', 'gpt-4o-mini', 'openai', true, false],
      ['text-embedding-3-small', 'text-embedding-3-small', 'embedding', false, false],
    ]);
  });

  it('refuse nothing chosen, a missing type or label, and a label in use', () => {
    const existing = [model('taken', 'x', 'other')];
    const rows = discoveredModels(['a-model', 'b-model'], provider, existing, TYPES);
    expect(discoveryRefusal(rows, existing)).toBe('请至少选择一个模型');
    const chosen = rows.map((r) => ({ ...r, chosen: true, type: 'openai' }));
    expect(discoveryRefusal(chosen, existing)).toBeNull();
    expect(discoveryRefusal([{ ...chosen[0], type: '' }], existing)).toMatch(/选择类型/);
    expect(discoveryRefusal([{ ...chosen[0], label: ' ' }], existing)).toMatch(/填写名称/);
    expect(discoveryRefusal([{ ...chosen[0], label: 'taken' }], existing)).toBe(
      '模型名称"taken"已存在，请修改后再添加',
    );
    expect(
      discoveryRefusal([chosen[0], { ...chosen[1], label: chosen[0].label }], existing),
    ).toMatch(/已存在/);
  });
});
