import {
  useCallback,
  useEffect,
  useLayoutEffect,
  useMemo,
  useRef,
  useState,
  type RefObject,
} from 'react';
import {
  coversView,
  drawnRuns,
  estimatedHeight,
  rowOffsets,
  rowsBetween,
  type RowRange,
} from './rowWindow';

// Draws only the rows of a scrolling area that are near its visible part. Every drawn row is
// measured as it is laid out and whenever its size changes (code highlighted, math typeset,
// the window resized); rows never drawn count with the mean measured height. When a row above
// the visible part changes height, the area is scrolled by the same amount, so what the
// reader looks at does not move.

/** Drawn beyond each edge of the visible part, at least. */
const MIN_OVERSCAN = 600;
/** The band is drawn anew once the visible part comes this close to either of its edges. */
const SLACK = 200;
/** The visible height assumed before the area was ever measured. */
const FIRST_VIEW_HEIGHT = 800;

/**
 * The rows drawn around the view and the list they were worked out for. Kept as rows, not
 * pixels: when estimates give way to measured heights, the same rows stay drawn while the
 * anchor keeps them in place.
 */
interface Band {
  rows: RowRange;
  viewHeight: number;
  keys: readonly string[] | null;
}

/**
 * The visible row that stays in place, by key, and its top edge below the area's top edge.
 * A `kept` one stays the anchor until the reader scrolls, even when others come into view
 * above it: the rows around it were put in while the reader looked at it.
 */
interface Anchor {
  key: string;
  top: number;
  kept?: boolean;
}

export interface RowWindow {
  /** The rows to draw, in order; the space between runs is left empty at its height. */
  runs: RowRange[];
  /** The top of every row and, last, the list's height, in pixels. */
  offsets: number[];
  /** Goes on every drawn row's element, which carries the row's key as `data-row-key`. */
  measure: (element: HTMLElement | null) => (() => void) | undefined;
  /**
   * Draws the band around the current scroll position; call after setting it. With `holdPlace`
   * (rows were replaced in place while the reader looks at others), the row last seen at the top
   * of the view stays where it is, though it may not be drawn until the band is.
   */
  follow: (holdPlace?: boolean) => void;
  /** Draws row `index` and scrolls it to the middle of the visible part. */
  reveal: (index: number) => void;
  /** The rows that overlap the visible part, by the latest layout. */
  visibleRows: () => RowRange;
}

function overscan(viewHeight: number): number {
  return Math.max(MIN_OVERSCAN, viewHeight);
}

/**
 * The drawn window over `keys` (one per row, stable for a row's life) in the scrolling `area`
 * whose content starts with `list`. `pinned` rows are drawn wherever they are. Until `follow`
 * or `reveal` is called for a new list of keys, the rows at its end are drawn.
 */
export function useRowWindow(
  area: RefObject<HTMLElement | null>,
  list: RefObject<HTMLElement | null>,
  keys: readonly string[],
  pinned: readonly number[],
): RowWindow {
  const [heights, setHeights] = useState<ReadonlyMap<string, number>>(() => new Map());
  const [band, setBand] = useState<Band>({
    rows: { start: 0, end: 0 },
    viewHeight: FIRST_VIEW_HEIGHT,
    keys: null,
  });
  const [revealing, setRevealing] = useState<{ index: number; keys: readonly string[] } | null>(
    null,
  );
  const items = useRef(new Map<string, HTMLElement>());
  const anchor = useRef<Anchor | null>(null);
  // Where the anchor last scrolled the area to; any other scroll position is the reader's.
  const anchorScrolledTo = useRef<number | null>(null);

  const offsets = useMemo(() => {
    const known = keys.map((key) => heights.get(key));
    const measured = known.filter((height): height is number => height !== undefined);
    return rowOffsets(known, estimatedHeight(measured));
  }, [keys, heights]);

  const total = offsets[offsets.length - 1];
  // A list not yet placed is drawn from its end, where its scroll position is set first.
  const range =
    band.keys === keys
      ? band.rows
      : rowsBetween(offsets, total - band.viewHeight - overscan(band.viewHeight), total);
  const extra = revealing && revealing.keys === keys ? [...pinned, revealing.index] : pinned;
  const runs = drawnRuns(keys.length, range, extra);

  const latest = useRef({ keys, offsets, band, range });
  useLayoutEffect(() => {
    latest.current = { keys, offsets, band, range };
  });

  const listTop = useCallback(() => {
    const box = area.current;
    const content = list.current;
    if (!box || !content) return 0;
    return content.getBoundingClientRect().top - box.getBoundingClientRect().top + box.scrollTop;
  }, [area, list]);

  const recordAnchor = useCallback(() => {
    const box = area.current;
    if (!box || anchor.current?.kept) return;
    const edge = box.getBoundingClientRect().top;
    let best: Anchor | null = null;
    for (const [key, element] of items.current) {
      const rect = element.getBoundingClientRect();
      if (rect.bottom <= edge || rect.height === 0) continue;
      if (!best || rect.top - edge < best.top) best = { key, top: rect.top - edge };
    }
    anchor.current = best;
  }, [area]);

  /** Scrolls back whatever moved the anchor row; the reader keeps seeing the same text. */
  const holdAnchor = useCallback(() => {
    const box = area.current;
    const held = anchor.current;
    const element = held && items.current.get(held.key);
    if (!box || !held || !element) return;
    const shift = element.getBoundingClientRect().top - box.getBoundingClientRect().top - held.top;
    if (Math.abs(shift) >= 0.5) {
      box.scrollTop += shift;
      anchorScrolledTo.current = box.scrollTop;
    }
    recordAnchor();
  }, [area, recordAnchor]);

  const follow = useCallback(
    (holdPlace = false) => {
      const box = area.current;
      if (!box) return;
      const { keys: now, offsets: at, band: drawn, range: shown } = latest.current;
      const viewHeight = box.clientHeight;
      const top = box.scrollTop - listTop();
      // A new list is drawn from its end. Where that already reaches well beyond the view (a
      // conversation opened at its end), it stays: drawing other rows now would cost the
      // browser a second layout before the first paint.
      const rows =
        drawn.keys !== now && coversView(at, shown, top, top + viewHeight, SLACK)
          ? shown
          : rowsBetween(at, top - overscan(viewHeight), top + viewHeight + overscan(viewHeight));
      setBand({ rows, viewHeight, keys: now });
      if (holdPlace) {
        if (anchor.current) anchor.current = { ...anchor.current, kept: true };
        return;
      }
      anchor.current = null;
      recordAnchor();
    },
    [area, listTop, recordAnchor],
  );

  const reveal = useCallback(
    (index: number) => setRevealing({ index, keys: latest.current.keys }),
    [],
  );

  // A row asked for is scrolled to once it is drawn; then the band follows it there.
  useLayoutEffect(() => {
    if (!revealing || revealing.keys !== keys) return;
    const element = items.current.get(keys[revealing.index]);
    if (!element) return;
    element.scrollIntoView?.({ block: 'center' });
    setRevealing(null);
    follow();
  }, [revealing, keys, follow]);

  // After every drawing, rows put in or taken out above the anchor must not move the view.
  useLayoutEffect(() => holdAnchor());

  // Created in an effect, so that a remount starts a new one; rows drawn before it are
  // observed when it starts.
  const observer = useRef<ResizeObserver | null>(null);
  useEffect(() => {
    if (typeof ResizeObserver !== 'function') return;
    const created = new ResizeObserver((entries) => {
      const changed = new Map<string, number>();
      for (const entry of entries) {
        const element = entry.target as HTMLElement;
        const key = element.dataset.rowKey;
        if (key === undefined || items.current.get(key) !== element) continue;
        changed.set(key, entry.borderBoxSize?.[0]?.blockSize ?? element.offsetHeight);
      }
      if (changed.size === 0) return;
      // Before the frame is painted, so the reader never sees the jump.
      holdAnchor();
      setHeights((known) => {
        let next: Map<string, number> | null = null;
        for (const [key, height] of changed) {
          if (known.get(key) === height) continue;
          next ??= new Map(known);
          next.set(key, height);
        }
        return next ?? known;
      });
    });
    observer.current = created;
    for (const element of items.current.values()) created.observe(element);
    return () => {
      created.disconnect();
      observer.current = null;
    };
  }, [holdAnchor]);

  const measure = useCallback((element: HTMLElement | null) => {
    const key = element?.dataset.rowKey;
    if (!element || key === undefined) return undefined;
    items.current.set(key, element);
    observer.current?.observe(element);
    return () => {
      observer.current?.unobserve(element);
      if (items.current.get(key) === element) items.current.delete(key);
    };
  }, []);

  /** Draws a new band when the drawn rows no longer reach well beyond the visible part. */
  const keepCovered = useCallback(() => {
    const box = area.current;
    if (!box) return;
    const { band: drawn, keys: now, offsets: at } = latest.current;
    const top = box.scrollTop - listTop();
    const stale =
      drawn.keys !== now ||
      !coversView(at, drawn.rows, top, top + box.clientHeight, SLACK) ||
      box.clientHeight !== drawn.viewHeight;
    if (stale) follow(anchor.current?.kept === true);
  }, [area, listTop, follow]);

  // Measured heights can leave the drawn rows shorter than the estimates they replaced.
  useLayoutEffect(() => {
    if (band.keys === keys) keepCovered();
  }, [offsets, band.keys, keys, keepCovered]);

  // Scrolling keeps the anchor current and draws a new band before the old one runs out.
  useEffect(() => {
    const box = area.current;
    if (!box) return;
    const scrolled = () => {
      if (anchor.current?.kept && box.scrollTop !== anchorScrolledTo.current) {
        anchor.current = { key: anchor.current.key, top: anchor.current.top };
      }
      recordAnchor();
      keepCovered();
    };
    box.addEventListener('scroll', scrolled, { passive: true });
    return () => box.removeEventListener('scroll', scrolled);
  }, [area, recordAnchor, keepCovered]);

  const visibleRows = useCallback(() => {
    const box = area.current;
    if (!box) return { start: 0, end: 0 };
    const top = box.scrollTop - listTop();
    return rowsBetween(latest.current.offsets, top, top + box.clientHeight);
  }, [area, listTop]);

  return { runs, offsets, measure, follow, reveal, visibleRows };
}
