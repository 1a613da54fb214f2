import type { ProviderFormValues } from './providerForm';

/** A well-known OpenAI-compatible service, or a model server on this machine. */
export interface ProviderPreset {
  name: string;
  /** The identifier models will name; lower-case English. */
  provider: string;
  baseurl: string;
}

/**
 * Base addresses as each vendor documents them for OpenAI-compatible clients. The client asks
 * `{baseurl}/models` and `{baseurl}/chat/completions`, so every address ends where those begin.
 */
export const CLOUD_PRESETS: readonly ProviderPreset[] = [
  { name: 'OpenAI', provider: 'openai', baseurl: 'https://api.openai.com/v1' },
  { name: 'DeepSeek 深度求索', provider: 'deepseek', baseurl: 'https://api.deepseek.com' },
  { name: 'Kimi 月之暗面', provider: 'moonshot', baseurl: 'https://api.moonshot.cn/v1' },
  { name: '智谱 GLM', provider: 'zhipu', baseurl: 'https://open.bigmodel.cn/api/paas/v4' },
  {
    name: '阿里云百炼（通义千问）',
    provider: 'dashscope',
    baseurl: 'https://dashscope.aliyuncs.com/compatible-mode/v1',
  },
  {
    name: '火山方舟（豆包）',
    provider: 'volcengine',
    baseurl: 'https://ark.cn-beijing.volces.com/api/v3',
  },
  { name: '百度千帆', provider: 'qianfan', baseurl: 'https://qianfan.baidubce.com/v2' },
  {
    name: '硅基流动 SiliconFlow',
    provider: 'siliconflow',
    baseurl: 'https://api.siliconflow.cn/v1',
  },
  { name: 'OpenRouter', provider: 'openrouter', baseurl: 'https://openrouter.ai/api/v1' },
  { name: 'Groq', provider: 'groq', baseurl: 'https://api.groq.com/openai/v1' },
  { name: 'Mistral AI', provider: 'mistral', baseurl: 'https://api.mistral.ai/v1' },
  { name: 'xAI (Grok)', provider: 'xai', baseurl: 'https://api.x.ai/v1' },
];

/** A local server as the service reports it after probing. */
export interface LocalServer {
  name: string;
  baseurl: string;
  answered: boolean;
  model_count: number;
}

/** "llama.cpp server" → "llamacpp": an identifier made of the name's letters and digits. */
export function identifierOf(name: string): string {
  const word = name.toLowerCase().replace(/ server$/, '');
  return word.replace(/[^a-z0-9]/g, '') || 'local';
}

export function localPreset(server: LocalServer): ProviderPreset {
  return { name: server.name, provider: identifierOf(server.name), baseurl: server.baseurl };
}

/**
 * The form after choosing a preset: the address always, the name and identifier only where the
 * user has not typed their own (empty, or still what the previous preset put there).
 */
export function applyPreset(
  values: ProviderFormValues,
  preset: ProviderPreset,
  previous: ProviderPreset | null,
): ProviderFormValues {
  const untouched = (current: string, earlier: string | undefined) =>
    current === '' || (earlier !== undefined && current === earlier);
  return {
    ...values,
    baseurl: preset.baseurl,
    provider_name: untouched(values.provider_name, previous?.name)
      ? preset.name
      : values.provider_name,
    provider: untouched(values.provider, previous?.provider) ? preset.provider : values.provider,
  };
}
