import type { ChatId, ChatSummary } from '../chatSlice';

export const INITIAL_VISIBLE_LIMIT = 100;
export const LIMIT_STEP = 50;
const SCROLL_GROWTH_CAP = 1000;
const NEAR_BOTTOM_PX = 200;

/**
 * A list as the sidebar shows it: only the last search's conversations while there are any,
 * then only titles containing the applied filter text (case-insensitive). Order is kept.
 */
export function visibleChats(
  list: readonly ChatSummary[],
  searchResults: readonly ChatId[],
  filterText: string,
): ChatSummary[] {
  let shown = list as ChatSummary[];
  if (searchResults.length > 0) shown = shown.filter((c) => searchResults.includes(c.chat_id));
  if (filterText !== '') {
    const needle = filterText.toLowerCase();
    shown = shown.filter((c) =>
      String(c.chat_title ?? '')
        .toLowerCase()
        .includes(needle),
    );
  }
  return shown;
}

export interface ScrollBox {
  scrollTop: number;
  scrollHeight: number;
  clientHeight: number;
}

/**
 * The visible item limit after a scroll: near the bottom it grows by one step, but scrolling
 * never takes it past the larger of the list length and the cap.
 */
export function limitAfterScroll(limit: number, visibleTotal: number, box: ScrollBox): number {
  const remaining = box.scrollHeight - box.scrollTop;
  if (remaining > box.clientHeight + NEAR_BOTTOM_PX) return limit;
  return Math.min(limit + LIMIT_STEP, Math.max(visibleTotal, SCROLL_GROWTH_CAP));
}
