import { useEffect, useRef, useState, type KeyboardEvent, type ReactNode } from 'react';

export interface FilterItem {
  key: string;
  label: string;
  keywords?: string[];
  icon?: ReactNode;
}

/** Items whose label, value or keywords contain the query, case-insensitively, in their order. */
export function filterItems<T extends FilterItem>(items: T[], query: string): T[] {
  const q = query.trim().toLowerCase();
  if (!q) return items;
  return items.filter((item) =>
    [item.label, item.key, ...(item.keywords ?? [])].some((s) => s.toLowerCase().includes(q)),
  );
}

interface FilterListProps<T extends FilterItem> {
  items: T[];
  empty: string;
  onPick: (item: T) => void;
  /** The highlighted row, moved by the arrow keys of whoever owns the keyboard. */
  active: number;
  onActive: (index: number) => void;
}

/** The rows of a filterable menu; the caller owns the query and the keys. */
export function FilterRows<T extends FilterItem>({
  items,
  empty,
  onPick,
  active,
  onActive,
}: FilterListProps<T>) {
  const list = useRef<HTMLDivElement>(null);
  useEffect(() => {
    list.current?.querySelector('[data-active="true"]')?.scrollIntoView?.({ block: 'nearest' });
  }, [active]);
  if (items.length === 0) return <div className="nb-menu-empty">{empty}</div>;
  return (
    <div ref={list} role="listbox" className="nb-menu-rows">
      {items.map((item, index) => (
        <div
          key={item.key}
          role="option"
          aria-selected={index === active}
          data-active={index === active}
          className="nb-menu-row"
          onMouseEnter={() => onActive(index)}
          onMouseDown={(e) => {
            e.preventDefault();
            onPick(item);
          }}
        >
          {item.icon}
          <span>{item.label}</span>
        </div>
      ))}
    </div>
  );
}

/** Arrow keys, Enter and Escape for a menu of `count` rows. Returns whether the key was used. */
export function menuKey(
  event: KeyboardEvent | globalThis.KeyboardEvent,
  count: number,
  active: number,
  setActive: (i: number) => void,
  pick: () => void,
  close: () => void,
): boolean {
  switch (event.key) {
    case 'ArrowDown':
      setActive(count ? (active + 1) % count : 0);
      return true;
    case 'ArrowUp':
      setActive(count ? (active - 1 + count) % count : 0);
      return true;
    case 'Enter':
      if (count === 0) return false;
      pick();
      return true;
    case 'Escape':
      close();
      return true;
    default:
      return false;
  }
}

/** A search field over a list, for menus that own their own input (the code language picker). */
export function SearchList<T extends FilterItem>({
  items,
  placeholder,
  empty,
  onPick,
  onClose,
}: {
  items: T[];
  placeholder: string;
  empty: string;
  onPick: (item: T) => void;
  onClose: () => void;
}) {
  const [query, setQuery] = useState('');
  const [active, setActive] = useState(0);
  const shown = filterItems(items, query);
  return (
    <div className="nb-menu nb-search-list">
      <input
        autoFocus
        className="nb-menu-search"
        placeholder={placeholder}
        value={query}
        onChange={(e) => {
          setQuery(e.target.value);
          setActive(0);
        }}
        onKeyDown={(e) => {
          if (menuKey(e, shown.length, active, setActive, () => onPick(shown[active]), onClose)) {
            e.preventDefault();
          }
        }}
      />
      <FilterRows
        items={shown}
        empty={empty}
        onPick={onPick}
        active={active}
        onActive={setActive}
      />
    </div>
  );
}
