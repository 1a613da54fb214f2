// The texts of a suggestion request. Written out line by line: the vendor sees them exactly so.

const QUOTES = '"""';

/** Asks for the continuation of one block, given as Markdown. */
export function continuationPrompt(blockMarkdown: string): string {
  return [
    'Continue the text up to the next punctuation mark:',
    `  ${QUOTES}`,
    `  ${blockMarkdown}`,
    `  ${QUOTES}`,
  ].join('\n');
}

export const SUGGESTION_SYSTEM = [
  'You are an advanced AI writing assistant, similar to VSCode Copilot but for general text. Your task is to predict and generate the next part of the text based on the given context.',
  '  ',
  '  Rules:',
  '  - Continue the text naturally up to the next punctuation mark (., ,, ;, :, ?, or !).',
  "  - Maintain style and tone. Don't repeat given text.",
  '  - For unclear context, provide the most likely continuation.',
  '  - Handle code snippets, lists, or structured text if needed.',
  `  - Don't include ${QUOTES} in your response.`,
  '  - CRITICAL: Always end with a punctuation mark.',
  '  - CRITICAL: Avoid starting a new block. Do not use block formatting like >, #, 1., 2., -, etc. The suggestion should continue in the same block as the context.',
  '  - If no context is provided or you can\'t generate a continuation, return "0" without explanation.',
].join('\n');

/** The reply that means "nothing to suggest". */
export const NO_SUGGESTION = '0';

/** The notice shown in place of a suggestion when the request failed. */
export function failureNotice(message: string): string {
  return message.includes('API key')
    ? 'Set your OpenAI API key for real AI suggestions'
    : 'Try with a valid OpenAI API key for real AI suggestions';
}
