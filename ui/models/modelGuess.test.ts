import { describe, expect, it } from 'vitest';
import { guessModelKind, guessModelLabel, guessModelType } from './modelGuess';

// The type values a new user has: the seeded vendor families and "embedding".
const SEEDED = ['openai', 'deepseek', 'kimi', 'doubao', 'qwen', 'claude', 'grok', 'embedding'];

describe('guessing from a model identifier', () => {
  it.each([
    // id, kind, type among the seeded values
    ['gpt-4o-mini', 'chat', 'openai'],
    ['o3-mini', 'chat', 'openai'],
    ['text-embedding-3-small', 'embedding', 'embedding'],
    ['BAAI/bge-m3', 'embedding', 'embedding'],
    ['intfloat/multilingual-e5-large', 'embedding', 'embedding'],
    ['BAAI/bge-reranker-v2-m3', 'rerank', ''],
    ['qwen-vl-max', 'vision', 'qwen'],
    ['glm-4v-plus', 'vision', ''],
    ['deepseek-ai/DeepSeek-R1-Distill-Qwen-7B', 'chat', 'deepseek'],
    ['moonshot-v1-8k', 'chat', 'kimi'],
    ['doubao-1-5-pro-32k', 'chat', 'doubao'],
    ['whisper-1', 'audio', 'openai'],
    ['dall-e-3', 'image', 'openai'],
    ['llama3.2:latest', 'chat', ''],
  ])('%s is a %s model of type "%s"', (id, kind, type) => {
    expect(guessModelKind(id)).toBe(kind);
    expect(guessModelType(id, SEEDED)).toBe(type);
  });

  it('prefers a type named for what the model does, then its family, then "chat"', () => {
    expect(guessModelType('qwen-vl-max', [...SEEDED, 'vision'])).toBe('vision');
    expect(guessModelType('BAAI/bge-reranker-v2-m3', ['rerank', 'embedding'])).toBe('rerank');
    expect(guessModelType('llama3.2:latest', ['chat', 'openai'])).toBe('chat');
    expect(guessModelType('llama3.2:latest', ['llama', 'chat'])).toBe('llama');
    expect(guessModelType('gpt-4o', [])).toBe('');
  });

  it.each([
    ['deepseek-ai/DeepSeek-V3', 'DeepSeek-V3'],
    ['llama3.2:latest', 'llama3.2'],
    ['qwen2.5:7b', 'qwen2.5:7b'],
    ['gpt-4o', 'gpt-4o'],
  ])('labels %s as %s', (id, label) => {
    expect(guessModelLabel(id)).toBe(label);
  });
});
