import { useEffect, useRef, useState } from 'react';
import GlobalSearch from './GlobalSearch';
import { useAppDispatch, useAppSelector, useAppStore } from './hooks';
import SectionRail from './SectionRail';
import { recordOrRestore } from './sections';
import { sectionOperations } from './sectionOperations';
import { SectionPage } from './sectionPages';
import { ThemeProvider } from './theme';
import { setIsDragging, setSidebarWidth } from './uiSlice';

// Sidebar widths a drag may set, exclusive.
const MIN_SIDEBAR = 200;
const MAX_SIDEBAR = 600;

/** Control+F (Command+F) toggles the search box; the browser's own find stays out. */
function useSearchShortcut(toggle: () => void) {
  useEffect(() => {
    const pressed = (event: KeyboardEvent) => {
      if ((event.ctrlKey || event.metaKey) && event.key === 'f') {
        event.preventDefault();
        toggle();
      }
    };
    window.addEventListener('keydown', pressed);
    return () => window.removeEventListener('keydown', pressed);
  }, [toggle]);
}

/** While a sidebar resize runs, the sidebar follows the pointer within its limits. */
function useSidebarResize() {
  const dispatch = useAppDispatch();
  const dragging = useAppSelector((state) => state.ui.isDragging);
  useEffect(() => {
    if (!dragging) return;
    const moved = (event: MouseEvent) => {
      if (event.clientX > MIN_SIDEBAR && event.clientX < MAX_SIDEBAR) {
        dispatch(setSidebarWidth(event.clientX));
      }
    };
    const released = () => dispatch(setIsDragging(false));
    document.addEventListener('mousemove', moved);
    document.addEventListener('mouseup', released);
    return () => {
      document.removeEventListener('mousemove', moved);
      document.removeEventListener('mouseup', released);
    };
  }, [dragging, dispatch]);
}

/** The page of route "/": section rail, the active section, and the global search box. */
export default function MainLayout() {
  const dispatch = useAppDispatch();
  const store = useAppStore();
  // Only the fields read here: a sidebar drag must not re-render the whole section.
  const activeSection = useAppSelector((state) => state.ui.activeSection);
  const activeViewId = useAppSelector((state) => state.ui.activeViewId);
  const lastActiveTabByType = useAppSelector((state) => state.ui.lastActiveTabByType);
  const isSidebarCollapsed = useAppSelector((state) => state.ui.isSidebarCollapsed);
  const [searchOpen, setSearchOpen] = useState(false);
  const searchField = useRef<HTMLInputElement>(null);
  const openRef = useRef(searchOpen);
  openRef.current = searchOpen;

  const toggleSearch = useRef(() => {
    const opening = !openRef.current;
    setSearchOpen(opening);
    if (opening) setTimeout(() => searchField.current?.focus(), 0);
  }).current;
  useSearchShortcut(toggleSearch);
  useSidebarResize();

  // The section's lists are requested again on every change of section, tab or memory.
  useEffect(() => {
    sectionOperations.loadLists(dispatch, activeSection);
  }, [dispatch, activeSection, activeViewId, lastActiveTabByType]);

  useEffect(() => {
    // Runs on these three only; the tabs are read as they are at that moment.
    for (const action of recordOrRestore(store.getState().ui)) dispatch(action);
  }, [dispatch, store, activeSection, activeViewId, lastActiveTabByType]);

  return (
    <ThemeProvider>
      <div
        className="main-layout flex h-full w-full font-sans antialiased"
        data-testid="main-layout"
      >
        {!isSidebarCollapsed && <SectionRail />}
        {searchOpen && <GlobalSearch inputRef={searchField} />}
        <SectionPage section={activeSection} />
      </div>
    </ThemeProvider>
  );
}
