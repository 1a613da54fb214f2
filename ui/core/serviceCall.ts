import { serviceUrl } from './config';
import { errorMessage, request, type Envelope } from './request';

/**
 * POSTs to a service path through the request wrapper and demands Status 200. Fails with the
 * wrapper's message, the envelope's `Message`, or the caller's fallback text. `body` undefined
 * sends no body at all.
 */
export async function postService(
  path: string,
  body: unknown,
  fallback: string,
  signal?: AbortSignal,
): Promise<Envelope> {
  let reply: Envelope;
  try {
    reply = await request(serviceUrl(path), {
      method: 'POST',
      body: body === undefined ? undefined : JSON.stringify(body),
      signal,
    });
  } catch (error) {
    throw new Error(errorMessage(error) || fallback, { cause: error });
  }
  if (reply.Status !== 200) throw new Error(reply.Message || fallback);
  return reply;
}
