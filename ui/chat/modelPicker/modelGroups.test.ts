import { describe, expect, it } from 'vitest';
import type { Model } from '../../models/modelSlice';
import type { ModelType } from '../../models/modelTypeSlice';
import { buildModelGroups, shownModelName } from './modelGroups';

let nextId = 1;
const model = (model_label: string, model_type: string, is_valid?: number): Model => ({
  model_id: nextId++,
  model_label,
  model_value: `${model_label}-v`,
  model_type,
  model_provider: 'prov',
  ...(is_valid === undefined ? {} : { is_valid }),
});
const type = (type_value: string, type_name: string): ModelType => ({
  type_id: type_value,
  type_name,
  type_value,
  description: '',
  model_icon: '',
});

const summary = (groups: ReturnType<typeof buildModelGroups>) =>
  groups.map((g) => [g.key, g.title, g.entries.map((e) => e.label)]);

describe('model picker groups', () => {
  it('orders groups by rank, titles them from the type list first, and drops empty ones', () => {
    const types = [type('zhipu', '智谱'), type('qwen', '通义千问'), type('openai', 'OpenAI 官方')];
    const models = [
      model('glm-4', 'zhipu'),
      model('qwen-max', 'qwen'),
      model('gpt-4o', 'openai'),
      model('mystery', 'unknown'),
      model('r1', 'deepseek'),
      model('gpt-old', 'openai', 0),
      model('k2', 'kimi'),
      model('doubao-pro', 'doubao'),
      model('gpt-4o-mini', 'openai', 1),
    ];
    expect(summary(buildModelGroups(models, types))).toEqual([
      ['openai', 'OpenAI 官方', ['gpt-4o', 'gpt-4o-mini']],
      ['deepseek', 'DeepSeek', ['r1']],
      ['kimi', 'Kimi/MoonShot', ['k2']],
      ['doubao', 'DouBao', ['doubao-pro']],
      ['qwen', '通义千问', ['qwen-max']],
      // Rank 99 for both; the type list's group was made before "other".
      ['zhipu', '智谱', ['glm-4']],
      ['other', '其他', ['mystery']],
    ]);
  });

  it('makes an entry from every field the picker needs', () => {
    const [group] = buildModelGroups([model('L', 'grok')], []);
    expect(group.title).toBe('Grok');
    expect(group.entries[0]).toEqual({
      value: 'L',
      label: 'L',
      originalValue: 'L-v',
      model_type: 'grok',
      provider: 'prov',
      model_id: expect.any(Number),
    });
  });

  it('has no groups when every model is disabled', () => {
    expect(buildModelGroups([model('a', 'openai', 0)], [])).toEqual([]);
  });

  it('removes only the first default marker from the shown name', () => {
    expect(shownModelName('gpt-4o(默认模型)')).toBe('gpt-4o');
    expect(shownModelName('a(默认模型)(默认模型)')).toBe('a(默认模型)');
  });
});
