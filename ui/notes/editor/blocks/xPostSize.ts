/**
 * The height X's embed page reports for a post it has drawn, read from a message it sends to its
 * parent window. The page sends objects (older versions JSON text) of the form
 * `{ "twttr.embed": { method: "twttr.private.resize", params: [{ height, width }] } }`.
 * Returns null for any other message, and 0 when the page drew nothing (the post is missing).
 */
export function reportedPostHeight(data: unknown): number | null {
  let message = data;
  if (typeof message === 'string') {
    if (!message.includes('twttr.embed')) return null;
    try {
      message = JSON.parse(message);
    } catch {
      return null;
    }
  }
  if (!message || typeof message !== 'object') return null;
  const embed = (message as Record<string, unknown>)['twttr.embed'];
  if (!embed || typeof embed !== 'object') return null;
  const { method, params } = embed as { method?: unknown; params?: unknown };
  if (method !== 'twttr.private.resize' || !Array.isArray(params)) return null;
  const height = Number((params[0] as { height?: unknown } | undefined)?.height);
  return Number.isFinite(height) && height >= 0 ? Math.ceil(height) : null;
}

/** Posts are drawn between these widths, the range X's embed page lays out well. */
export const POST_MIN_WIDTH = 300;
export const POST_MAX_WIDTH = 550;
