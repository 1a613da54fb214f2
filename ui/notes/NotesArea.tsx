import { lazy, Suspense, useCallback, useEffect } from 'react';
import { useAppDispatch, useAppSelector } from '../core/hooks';
import { updateTabContent, type TabEntry } from '../core/uiSlice';
import { documentSaves } from './saving/documentSaves';
import NotesSidebar from './sidebar/NotesSidebar';

// The editor is a chunk of its own: the login page and the chat section never load it.
const loadEditor = () => import('./editor/DocumentEditor');
const DocumentEditor = lazy(loadEditor);

export const NO_DOCUMENT_TEXT = '请从左侧选择一个文档或创建一个新文档。';

/** The editor of one notes tab: each change goes into the tab and schedules the save. */
function TabEditor({ tab }: { tab: TabEntry }) {
  const dispatch = useAppDispatch();
  const { id } = tab;
  const changed = useCallback(
    (value: unknown[]) => {
      dispatch(updateTabContent({ id, content: value }));
      documentSaves.schedule(id, value);
    },
    [dispatch, id],
  );
  return <DocumentEditor viewId={String(id)} value={tab.content} onChange={changed} />;
}

/**
 * The notes section: the sidebar at `sidebarWidth` and the document area. The area shows the
 * editor of the open notes tab named by `activeViewId`, its placeholder when none is active,
 * and nothing when the id names no open notes tab: only a tab holds loaded content, and an
 * editor shown without it would save substitute content over the stored document.
 */
export default function NotesArea() {
  const activeViewId = useAppSelector((state) => state.ui.activeViewId);
  const tab = useAppSelector((state) =>
    state.ui.openTabs.find((t) => t.id === activeViewId && t.type === 'notes'),
  );

  // Fetch the editor as soon as the section shows, so opening a document does not wait.
  useEffect(() => {
    void loadEditor();
  }, []);

  return (
    <div className="flex h-full min-w-0 flex-1" data-testid="notes-section">
      <NotesSidebar />
      <div
        className="h-full min-w-0 flex-1 overflow-hidden bg-[hsl(var(--background))] text-[hsl(var(--foreground))] transition-[width] duration-300"
        data-testid="document-area"
      >
        <div className="ml-10 h-full" data-view-id={tab ? String(tab.id) : undefined}>
          {activeViewId === null && (
            <p className="mt-10 text-center text-gray-500">{NO_DOCUMENT_TEXT}</p>
          )}
          {tab && (
            <Suspense fallback={null}>
              <TabEditor key={`${typeof tab.id}:${String(tab.id)}`} tab={tab} />
            </Suspense>
          )}
        </div>
      </div>
    </div>
  );
}
