import { useCallback, useEffect, useLayoutEffect, useRef, useState } from 'react';
import { CloseGlyph, PlusGlyph, SidebarGlyph } from './frameGlyphs';
import { useAppDispatch, useAppSelector } from './hooks';
import { sectionOperations } from './sectionOperations';
import { tabIconFor } from './tabIcons';
import TabMenu, { type TabMenuPlace } from './TabMenu';
import {
  closeTab,
  setActiveSection,
  setActiveViewId,
  toggleSidebar,
  type TabEntry,
} from './uiSlice';

const TITLE_FADE = 'linear-gradient(to right, black 93%, transparent 100%)';

function TabIcon({ tab }: { tab: TabEntry }) {
  const Icon = tabIconFor(tab.type);
  // A section that registered no icon still keeps the titles in line.
  if (!Icon) return <span className="mx-1 h-4 w-4 shrink-0" aria-hidden="true" />;
  return <Icon tab={tab} />;
}

/** The open tabs in the title bar, with the collapsed sidebar's expand and add buttons. */
export default function TabBar() {
  const dispatch = useAppDispatch();
  const tabs = useAppSelector((state) => state.ui.openTabs);
  const activeViewId = useAppSelector((state) => state.ui.activeViewId);
  const collapsed = useAppSelector((state) => state.ui.isSidebarCollapsed);
  const [menu, setMenu] = useState<TabMenuPlace | null>(null);
  const [overflowing, setOverflowing] = useState(false);
  const row = useRef<HTMLDivElement>(null);

  const measure = useCallback(() => {
    const el = row.current;
    if (el) setOverflowing(el.scrollWidth > el.clientWidth);
  }, []);
  // Measured when what the row shows changes, not at each edit of a tab's content: a measure
  // lays the page out, the open document included, inside every keystroke.
  const shown = tabs
    .map((t) => `${String(t.id)}\u0000${t.title}\u0000${t.model_type ?? ''}`)
    .join('\u0001');
  useLayoutEffect(measure, [shown, collapsed, measure]);
  useEffect(() => {
    window.addEventListener('resize', measure);
    return () => window.removeEventListener('resize', measure);
  }, [measure]);

  const closeMenu = useCallback(() => setMenu(null), []);

  const open = (tab: TabEntry) => {
    dispatch(setActiveViewId(tab.id));
    dispatch(setActiveSection(tab.type));
    sectionOperations.loadItem(dispatch, tab.type, tab.id);
  };

  return (
    <div
      ref={row}
      role="tablist"
      className="flex h-full min-w-0 flex-1 items-center gap-1 overflow-hidden"
      data-tessaro-drag-region=""
      data-overflowing={overflowing ? 'true' : undefined}
      onContextMenu={(event) => event.preventDefault()}
    >
      {collapsed && (
        <button
          type="button"
          title="展开侧边栏"
          aria-label="展开侧边栏"
          className="flex h-6 w-6 shrink-0 items-center justify-center text-gray-500"
          onClick={() => dispatch(toggleSidebar())}
        >
          <SidebarGlyph size={20} />
        </button>
      )}
      {tabs.map((tab) => {
        const active = tab.id === activeViewId;
        return (
          <div
            key={`${typeof tab.id}:${tab.id}`}
            role="tab"
            aria-selected={active}
            title={tab.title}
            onClick={() => open(tab)}
            onContextMenu={(event) => {
              event.preventDefault();
              setMenu({ id: tab.id, x: event.clientX, y: event.clientY });
            }}
            className={`group relative flex min-w-0 max-w-[200px] flex-1 cursor-pointer items-center rounded-md pt-2 pr-2 pb-2 pl-1 text-sm transition-colors duration-200 ${
              active ? 'bg-[#e9d5ff]' : 'bg-[#f3f4f6] hover:bg-[#e5e7eb]'
            }`}
          >
            <TabIcon tab={tab} />
            <span
              className="min-w-0 flex-1 overflow-hidden whitespace-nowrap"
              style={{ maskImage: TITLE_FADE, WebkitMaskImage: TITLE_FADE }}
            >
              {tab.title}
            </span>
            <button
              type="button"
              aria-label={`关闭 ${tab.title}`}
              onClick={(event) => {
                event.stopPropagation();
                dispatch(closeTab(tab.id));
              }}
              className={`absolute top-1/2 right-0.5 -translate-y-1/2 rounded-full p-1 text-gray-500 hover:bg-white/50 hover:text-gray-700 hover:backdrop-blur ${
                overflowing ? 'visible' : 'invisible group-hover:visible'
              }`}
            >
              <CloseGlyph size={16} />
            </button>
          </div>
        );
      })}
      {collapsed && (
        <button
          type="button"
          title="添加AI对话"
          aria-label="添加AI对话"
          className="flex h-[30px] w-[30px] shrink-0 items-center justify-center rounded text-gray-500 hover:bg-[#e0e0e0]"
          onClick={() => sectionOperations.createItem(dispatch, 'ai')}
        >
          <PlusGlyph size={16} />
        </button>
      )}
      <div className="h-4 w-4 shrink-0" data-tessaro-drag-region="" />
      {menu && <TabMenu place={menu} onClose={closeMenu} />}
    </div>
  );
}
