import { act, fireEvent, screen } from '@testing-library/react';
import userEvent from '@testing-library/user-event';
import { afterEach, beforeAll, beforeEach, describe, expect, it, vi } from 'vitest';
import { renderWithProviders } from '../test/renderWithProviders';
import MainLayout from '../core/MainLayout';
import { loadSectionPage } from '../core/sectionPages';
import { fakeWrapperService } from '../test/fakeService';
import {
  closeTab,
  initialUiState,
  setIsDragging,
  type TabEntry,
  type UiState,
} from '../core/uiSlice';
import './sections';

const ops = vi.hoisted(() => ({
  loadLists: vi.fn(),
  loadItem: vi.fn(),
  createItem: vi.fn(),
}));
vi.mock('../core/sectionOperations', () => ({ sectionOperations: ops, registerSection: vi.fn() }));
// The block editor is the notes' own business; a light stand-in keeps these tests on the frame.
vi.mock('../notes/editor/DocumentEditor', () => ({
  default: ({ viewId }: { viewId: string }) => <div data-testid="editor-double">{viewId}</div>,
}));

// Each section's page arrives on demand; here they are all fetched before the layout is drawn.
beforeAll(async () => {
  await Promise.all((['ai', 'notes', 'settings'] as const).map(loadSectionPage));
}, 30_000);

const tab = (id: string | number, type: 'ai' | 'notes'): TabEntry => ({
  id,
  title: `标题 ${id}`,
  type,
  content: [],
});

function renderLayout(ui: Partial<UiState> = {}) {
  return renderWithProviders(<MainLayout />, {
    preloadedState: { ui: { ...initialUiState, ...ui } },
  });
}

const rail = (name: string) => screen.getByRole('button', { name });
const PLACEHOLDER = '请从左侧选择一个文档或创建一个新文档。';

// The sections' own pages may ask the service for their data.
let service: ReturnType<typeof fakeWrapperService>;

beforeEach(() => {
  service = fakeWrapperService(() => ({ Status: 200 }));
  localStorage.clear();
  document.documentElement.className = '';
  Object.values(ops).forEach((fn) => fn.mockClear());
});
afterEach(() => service.restore());

describe('sections', () => {
  it('opens in "ai" and requests its lists at once', () => {
    renderLayout();
    expect(ops.loadLists).toHaveBeenCalledWith(expect.any(Function), 'ai');
    expect(rail('AI对话')).toHaveAttribute('aria-pressed', 'true');
  });

  it('ai → notes → ai shows the same conversation tab again', async () => {
    const { store } = renderLayout({
      openTabs: [tab('c1', 'ai'), tab(5, 'notes')],
      activeViewId: 'c1',
    });
    await userEvent.click(rail('笔记'));
    expect(store.getState().ui).toMatchObject({ activeSection: 'notes', activeViewId: null });
    expect(screen.getByText(PLACEHOLDER)).toBeInTheDocument();
    expect(ops.loadLists).toHaveBeenLastCalledWith(expect.any(Function), 'notes');

    await userEvent.click(rail('AI对话'));
    expect(store.getState().ui).toMatchObject({ activeSection: 'ai', activeViewId: 'c1' });
    expect(store.getState().ui.lastActiveTabByType).toMatchObject({ ai: 'c1', notes: null });
  });

  it('a remembered tab closed meanwhile leaves none active and shows the placeholder', async () => {
    const { store } = renderLayout({
      activeSection: 'ai',
      openTabs: [tab('c1', 'ai')],
      activeViewId: 'c1',
      lastActiveTabByType: { ai: 'c1', notes: 5 },
    });
    await userEvent.click(rail('笔记'));
    expect(store.getState().ui.activeViewId).toBeNull();
    expect(screen.getByText(PLACEHOLDER)).toBeInTheDocument();
  });

  it('closing the active notes tab makes the rightmost remaining notes tab active', async () => {
    const { store } = renderLayout({
      activeSection: 'notes',
      openTabs: [tab(1, 'notes'), tab(2, 'notes'), tab('c', 'ai'), tab(3, 'notes')],
      activeViewId: 2,
      lastActiveTabByType: { notes: 2 },
    });
    act(() => {
      store.dispatch(closeTab(2));
    });
    expect(store.getState().ui.activeViewId).toBe(3);
    expect(screen.queryByText(PLACEHOLDER)).toBeNull();
    expect(screen.getByTestId('document-area').querySelector('[data-view-id="3"]')).not.toBeNull();
  });

  it('settings keeps the active tab and records it', async () => {
    const { store } = renderLayout({ openTabs: [tab('c1', 'ai')], activeViewId: 'c1' });
    await userEvent.click(rail('设置'));
    expect(store.getState().ui).toMatchObject({
      activeSection: 'settings',
      activeViewId: 'c1',
      lastActiveTabByType: { ai: 'c1', settings: 'c1' },
    });
    expect(rail('设置')).toHaveAttribute('aria-pressed', 'true');
  });

  it('the sidebar collapsed hides the rail until the sidebar is expanded again', async () => {
    const { store } = renderLayout({ isSidebarCollapsed: true });
    expect(screen.queryByTestId('section-rail')).toBeNull();
    store.dispatch({ type: 'ui/toggleSidebar' });
    expect(await screen.findByTestId('section-rail')).toBeInTheDocument();
  });

  it('a sidebar drag follows the pointer between 200 and 600 px and ends on release', () => {
    const { store } = renderLayout({ activeSection: 'notes' });
    act(() => {
      store.dispatch(setIsDragging(true));
    });
    fireEvent.mouseMove(document, { clientX: 420 });
    fireEvent.mouseMove(document, { clientX: 150 });
    fireEvent.mouseMove(document, { clientX: 600 });
    expect(store.getState().ui.sidebarWidth).toBe(420);
    expect(screen.getByTestId('notes-sidebar')).toHaveStyle({ width: '420px' });
    fireEvent.mouseUp(document);
    expect(store.getState().ui.isDragging).toBe(false);
    fireEvent.mouseMove(document, { clientX: 300 });
    expect(store.getState().ui.sidebarWidth).toBe(420);
  });
});

describe('search shortcut', () => {
  it('Control+F opens the box with the field focused; again closes it', async () => {
    renderLayout();
    const press = (init: KeyboardEventInit) => {
      const event = new KeyboardEvent('keydown', { bubbles: true, cancelable: true, ...init });
      act(() => {
        window.dispatchEvent(event);
      });
      return event;
    };
    expect(press({ key: 'f', ctrlKey: true }).defaultPrevented).toBe(true);
    const field = screen.getByPlaceholderText('全局搜索...');
    await vi.waitFor(() => expect(field).toHaveFocus());

    expect(press({ key: 'F', ctrlKey: true, shiftKey: true }).defaultPrevented).toBe(false);
    expect(screen.getByTestId('global-search')).toBeInTheDocument();

    press({ key: 'f', metaKey: true });
    expect(screen.queryByTestId('global-search')).toBeNull();
    expect(press({ key: 'f' }).defaultPrevented).toBe(false);
    expect(screen.queryByTestId('global-search')).toBeNull();
  });
});

describe('theme', () => {
  it.each([
    { stored: 'dark', cls: 'dark' },
    { stored: null, cls: 'light' },
    { stored: '', cls: 'light' },
    { stored: 'two words', cls: 'light' },
  ])('stored theme $stored puts class $cls on the root', ({ stored, cls }) => {
    if (stored !== null) localStorage.setItem('theme', stored);
    renderLayout();
    expect(document.documentElement.className).toBe(cls);
    expect(localStorage.getItem('theme')).toBe(stored);
  });
});
