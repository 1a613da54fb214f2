import { describe, expect, it } from 'vitest';
import { emptyProviderForm } from './providerForm';
import { applyPreset, CLOUD_PRESETS, identifierOf, localPreset } from './providerPresets';

const deepseek = CLOUD_PRESETS.find((p) => p.provider === 'deepseek')!;
const moonshot = CLOUD_PRESETS.find((p) => p.provider === 'moonshot')!;

describe('provider presets', () => {
  it('offer https addresses without a trailing slash and distinct identifiers', () => {
    for (const preset of CLOUD_PRESETS) {
      expect(preset.baseurl).toMatch(/^https:\/\/[^\s]+[^/]$/);
      expect(preset.provider).toMatch(/^[a-z0-9]+$/);
    }
    expect(new Set(CLOUD_PRESETS.map((p) => p.provider)).size).toBe(CLOUD_PRESETS.length);
  });

  it('fill an empty form: address, name and identifier', () => {
    const filled = applyPreset({ ...emptyProviderForm(), key: 'sk-1' }, deepseek, null);
    expect(filled).toMatchObject({
      baseurl: 'https://api.deepseek.com',
      provider_name: deepseek.name,
      provider: 'deepseek',
      key: 'sk-1',
    });
  });

  it('never overwrite a name or identifier the user typed, but always the address', () => {
    const typed = { ...emptyProviderForm(), provider_name: '我的接口', baseurl: 'https://x' };
    expect(applyPreset(typed, deepseek, null)).toMatchObject({
      provider_name: '我的接口',
      provider: 'deepseek',
      baseurl: deepseek.baseurl,
    });
  });

  it('replace what the previous preset filled in when another is chosen', () => {
    const first = applyPreset(emptyProviderForm(), deepseek, null);
    expect(applyPreset(first, moonshot, deepseek)).toMatchObject({
      provider_name: moonshot.name,
      provider: 'moonshot',
      baseurl: moonshot.baseurl,
    });
    const renamed = { ...first, provider: 'ds-work' };
    expect(applyPreset(renamed, moonshot, deepseek).provider).toBe('ds-work');
  });

  it('turn a detected local server into a preset with a plain identifier', () => {
    expect(identifierOf('llama.cpp server')).toBe('llamacpp');
    expect(identifierOf('LM Studio')).toBe('lmstudio');
    expect(
      localPreset({
        name: 'Ollama',
        baseurl: 'http://127.0.0.1:11434/v1',
        answered: true,
        model_count: 3,
      }),
    ).toEqual({ name: 'Ollama', provider: 'ollama', baseurl: 'http://127.0.0.1:11434/v1' });
  });
});
