import { guessModelKind, guessModelLabel, guessModelType, type ModelKind } from './modelGuess';
import type { Model } from './modelSlice';

/** One model a provider lists, as the discovery dialog edits it before adding. */
export interface DiscoveredModel {
  id: string;
  kind: ModelKind;
  chosen: boolean;
  label: string;
  type: string;
  /** Already configured for this provider under the same value: shown, not added again. */
  present: boolean;
}

/** Model labels name models across providers, so one already taken gets the provider's name. */
function freeLabel(wanted: string, taken: Set<string>, providerName: string): string {
  let label = wanted;
  if (taken.has(label)) label = `${wanted} (${providerName})`;
  for (let n = 2; taken.has(label); n++) label = `${wanted} (${providerName} ${n})`;
  return label;
}

export function discoveredModels(
  ids: readonly string[],
  provider: { provider: string; provider_name?: string },
  models: readonly Model[],
  typeValues: readonly string[],
): DiscoveredModel[] {
  const taken = new Set(models.map((m) => m.model_label));
  const providerName = provider.provider_name || provider.provider;
  return ids.map((id) => {
    const present = models.some(
      (m) => m.model_provider === provider.provider && m.model_value === id,
    );
    const label = present
      ? guessModelLabel(id)
      : freeLabel(guessModelLabel(id), taken, providerName);
    if (!present) taken.add(label);
    return {
      id,
      kind: guessModelKind(id),
      chosen: false,
      label,
      type: guessModelType(id, typeValues),
      present,
    };
  });
}

/** Why the chosen rows cannot be added as they are, or null. */
export function discoveryRefusal(
  rows: readonly DiscoveredModel[],
  models: readonly Model[],
): string | null {
  const chosen = rows.filter((r) => r.chosen && !r.present);
  if (chosen.length === 0) return '请至少选择一个模型';
  if (chosen.some((r) => r.label.trim() === '' || r.type === '')) {
    return '请为每个选中的模型填写名称并选择类型';
  }
  const seen = new Set(models.map((m) => m.model_label));
  for (const row of chosen) {
    const label = row.label.trim();
    if (seen.has(label)) return `模型名称"${label}"已存在，请修改后再添加`;
    seen.add(label);
  }
  return null;
}
