// The OpenAI-compatible wire format as the fake vendors of the browser tests and the benchmarks
// write it: one place for the shape of a completion, a streamed chunk and the question's text.

/** The text of a message's content: a string, or the text parts of a list joined by spaces. */
export function textOf(content: unknown): string {
  if (typeof content === 'string') return content;
  if (Array.isArray(content)) {
    return content
      .map((part) => (part && typeof part === 'object' && 'text' in part ? String(part.text) : ''))
      .join(' ');
  }
  return '';
}

/** A whole (not streamed) completion; `reasoning` goes in its own field when given. */
export function completion(model: string, content: string, reasoning?: string) {
  return {
    id: 'chatcmpl-fake',
    object: 'chat.completion',
    created: Math.floor(Date.now() / 1000),
    model,
    choices: [
      {
        index: 0,
        message: { role: 'assistant', content, reasoning_content: reasoning },
        finish_reason: 'stop',
      },
    ],
    usage: { prompt_tokens: 1, completion_tokens: 1, total_tokens: 2 },
  };
}

/** One chunk of a streamed completion. */
export function streamChunk(model: string, delta: object, finishReason: string | null = null) {
  return {
    id: 'chatcmpl-fake',
    object: 'chat.completion.chunk',
    created: Math.floor(Date.now() / 1000),
    model,
    choices: [{ index: 0, delta, finish_reason: finishReason }],
  };
}

/** A server-sent event's text: a string as it is (`[DONE]`, or a broken event), else JSON. */
export function sseEventText(data: unknown): string {
  return `data: ${typeof data === 'string' ? data : JSON.stringify(data)}\n\n`;
}
