// The model that stands in wherever a conversation has none.
export const DEFAULT_MODEL_NAME = 'gpt-4o-mini';
export const DEFAULT_MODEL_TYPE = 'openai';
