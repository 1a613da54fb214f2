/** What a model does, read from its identifier; a guess the user can correct. */
export type ModelKind = 'embedding' | 'rerank' | 'vision' | 'audio' | 'image' | 'chat';

const KIND_RULES: readonly [ModelKind, RegExp][] = [
  // Before embedding: "bge-reranker" is a reranker.
  ['rerank', /rerank/],
  ['embedding', /embed|(^|[-_/])(bge|m3e|e5|gte|jina-clip)([-_.:]|$)|text-similarity/],
  ['audio', /whisper|(^|[-_/])tts([-_]|$)|audio|speech|transcribe|sensevoice|cosyvoice|paraformer/],
  ['image', /dall-e|gpt-image|flux|stable-diffusion|sdxl|(^|[-_/])(kolors|cogview|wanx)/],
  ['vision', /vision|(^|[-_/])(vl|4v)([-_.:]|$)|-vl-|qvq|llava|pixtral|internvl|minicpm-v/],
];

/** Vendor families, as the seeded model types name them. */
const FAMILY_RULES: readonly [string, RegExp][] = [
  ['deepseek', /deepseek/],
  ['kimi', /kimi|moonshot/],
  ['doubao', /doubao/],
  ['qwen', /qwen|qwq|qvq/],
  ['claude', /claude/],
  ['grok', /grok/],
  ['glm', /glm/],
  ['mistral', /mistral|mixtral|codestral|pixtral|ministral/],
  ['llama', /llama/],
  ['gemini', /gemini|gemma/],
  ['openai', /(^|\/)(gpt|o[134](-|$)|chatgpt|text-embedding|dall-e|whisper|tts-1)/],
];

export function guessModelKind(id: string): ModelKind {
  const lower = id.toLowerCase();
  for (const [kind, rule] of KIND_RULES) if (rule.test(lower)) return kind;
  return 'chat';
}

/**
 * The model type (a `type_value` the user has) that fits the identifier best: a type named for
 * what it does (embedding, vision …), else one named for its family (openai, qwen …), else
 * "chat"; "" when the user has none of these and must choose.
 */
export function guessModelType(id: string, typeValues: readonly string[]): string {
  const lower = id.toLowerCase();
  const kind = guessModelKind(id);
  const candidates: string[] = [];
  if (kind !== 'chat') candidates.push(kind);
  for (const [family, rule] of FAMILY_RULES) if (rule.test(lower)) candidates.push(family);
  candidates.push('chat');
  return candidates.find((value) => typeValues.includes(value)) ?? '';
}

/** "deepseek-ai/DeepSeek-V3" → "DeepSeek-V3", "llama3.2:latest" → "llama3.2". */
export function guessModelLabel(id: string): string {
  const last = id.split('/').filter(Boolean).pop() ?? id;
  return last.replace(/:latest$/, '') || id;
}
