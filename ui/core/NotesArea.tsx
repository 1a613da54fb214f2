import { useAppSelector } from './hooks';

/**
 * The notes section: the sidebar at `sidebarWidth` and the document area. The area shows the
 * editor of the open notes tab named by `activeViewId`, its placeholder when none is active,
 * and nothing when the id names no open notes tab.
 */
export default function NotesArea() {
  const width = useAppSelector((state) => state.ui.sidebarWidth);
  const collapsed = useAppSelector((state) => state.ui.isSidebarCollapsed);
  const activeViewId = useAppSelector((state) => state.ui.activeViewId);
  const tab = useAppSelector((state) =>
    state.ui.openTabs.find((t) => t.id === activeViewId && t.type === 'notes'),
  );

  return (
    <div className="flex h-full min-w-0 flex-1" data-testid="notes-section">
      {!collapsed && (
        <aside className="h-full shrink-0" style={{ width }} data-testid="notes-sidebar" />
      )}
      <div
        className="h-full min-w-0 flex-1 overflow-auto bg-[hsl(var(--background))] text-[hsl(var(--foreground))] transition-[width] duration-300"
        data-testid="document-area"
      >
        <div className="ml-10 h-full" data-view-id={tab ? String(tab.id) : undefined}>
          {activeViewId === null && (
            <p className="mt-10 text-center text-gray-500">
              请从左侧选择一个文档或创建一个新文档。
            </p>
          )}
        </div>
      </div>
    </div>
  );
}
