import { buildHeaders } from '../../../core/request';
import { serviceUrl } from '../../../core/config';
import { SUGGESTION_SYSTEM } from './prompt';

const SUGGESTION_PATH = '/api/ai/copilot';

/**
 * Asks the service for the continuation of `prompt` and fulfils with the reply's `text`. Sent with
 * the stored sign-in: the service answers with the user's own vendor keys. Rejects with the
 * body's text for a failed status and with a fixed message for a reply without a text; an
 * aborted request rejects with the abort error.
 */
export async function requestSuggestion(prompt: string, signal: AbortSignal): Promise<string> {
  const reply = await fetch(serviceUrl(SUGGESTION_PATH), {
    method: 'POST',
    headers: buildHeaders(),
    body: JSON.stringify({ prompt, system: SUGGESTION_SYSTEM }),
    signal,
  });
  const body = await reply.text();
  if (!reply.ok) throw new Error(body || `HTTP ${reply.status}`);
  let parsed: unknown;
  try {
    parsed = JSON.parse(body);
  } catch {
    throw new Error('The response is not JSON.');
  }
  const answer = (parsed ?? {}) as { text?: unknown; Status?: unknown; Message?: unknown };
  // The service answers its own refusals (no model, a refused key) as an envelope.
  if (typeof answer.Status === 'number' && answer.Status !== 200) {
    const message = typeof answer.Message === 'string' ? answer.Message : '';
    throw new Error(message || `Status ${answer.Status}`);
  }
  const text = answer.text;
  if (typeof text !== 'string') throw new Error('The response does not contain a text field.');
  return text;
}
