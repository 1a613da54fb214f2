import type { Model } from '../../models/modelSlice';
import type { ModelType } from '../../models/modelTypeSlice';

export interface ModelEntry {
  value: string;
  label: string;
  originalValue: string;
  model_type: string;
  provider: string;
  model_id: Model['model_id'];
}

export interface ModelGroup {
  key: string;
  title: string;
  entries: ModelEntry[];
}

const OTHER = 'other';

/** Model types every picker knows, with the title used when the type list has none. */
const FIXED: Record<string, { title: string; rank: number }> = {
  openai: { title: 'OpenAI', rank: 1 },
  deepseek: { title: 'DeepSeek', rank: 2 },
  kimi: { title: 'Kimi/MoonShot', rank: 3 },
  doubao: { title: 'DouBao', rank: 4 },
  qwen: { title: 'Qwen', rank: 5 },
  claude: { title: 'Claude', rank: 6 },
  grok: { title: 'Grok', rank: 7 },
  other: { title: '其他', rank: 99 },
};
// The order in which the fixed groups are made when the type list lacks them.
const FIXED_CREATION_ORDER = ['openai', 'deepseek', 'doubao', 'kimi', 'qwen', 'claude', 'grok'];

function groupRank(key: string): number {
  return Object.hasOwn(FIXED, key) ? FIXED[key].rank : 99;
}

function entryOf(model: Model): ModelEntry {
  return {
    value: model.model_label,
    label: model.model_label,
    originalValue: model.model_value,
    model_type: model.model_type,
    provider: model.model_provider,
    model_id: model.model_id,
  };
}

/** The picker's groups: enabled models by type, titled, without empty groups, by rank. */
export function buildModelGroups(
  models: readonly Model[],
  modelTypes: readonly ModelType[],
): ModelGroup[] {
  const groups = new Map<string, ModelEntry[]>();
  for (const type of modelTypes) if (!groups.has(type.type_value)) groups.set(type.type_value, []);
  for (const key of FIXED_CREATION_ORDER) if (!groups.has(key)) groups.set(key, []);

  for (const model of models) {
    if (model.is_valid === 0) continue;
    const key = groups.has(model.model_type) ? model.model_type : OTHER;
    if (!groups.has(key)) groups.set(key, []);
    groups.get(key)!.push(entryOf(model));
  }

  const made = [...groups.entries()]
    .filter(([, entries]) => entries.length > 0)
    .map(([key, entries]) => ({
      key,
      title: modelTypes.find((t) => t.type_value === key)?.type_name ?? FIXED[key]?.title ?? key,
      entries,
    }));
  // Array sort is stable: equal ranks keep the order in which the groups were made.
  return made.sort((a, b) => groupRank(a.key) - groupRank(b.key));
}

const DEFAULT_MODEL_MARKER = '(默认模型)';

/** The model's name as the model button shows it: the first default marker removed. */
export function shownModelName(name: string): string {
  return name.replace(DEFAULT_MODEL_MARKER, '');
}
