import type { DocumentHit } from '../chatSlice';

/** Below this a match is noise, as for the conversations' matches. */
export const SEARCH_SCORE_THRESHOLD = 0.2;

function isRecord(value: unknown): value is Record<string, unknown> {
  return typeof value === 'object' && value !== null && !Array.isArray(value);
}

/**
 * The documents of a search reply's `document_matches`, best first: only meaningful scores,
 * each document once, entries that name no document skipped. A reply from a service that
 * searches no documents (the list absent) gives none.
 */
export function documentHitsOf(list: unknown): DocumentHit[] {
  if (!Array.isArray(list)) return [];
  const hits: DocumentHit[] = [];
  const seen = new Set<number>();
  for (const entry of list) {
    if (!isRecord(entry) || !isRecord(entry.metadata)) continue;
    const score = Number(entry.score);
    const id = Number(entry.metadata.view_id);
    if (!(score > SEARCH_SCORE_THRESHOLD) || !Number.isSafeInteger(id) || id <= 0) continue;
    if (seen.has(id)) continue;
    seen.add(id);
    const name = typeof entry.metadata.name === 'string' ? entry.metadata.name : '';
    hits.push({ view_id: id, name, score });
  }
  return hits.sort((a, b) => b.score - a.score);
}

/** What a hit's line shows: the name, or "页面 " and its id when the name is empty. */
export function hitTitle(hit: DocumentHit): string {
  return hit.name !== '' ? hit.name : `页面 ${hit.view_id}`;
}
