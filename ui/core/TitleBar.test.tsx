import { act, fireEvent, screen, within } from '@testing-library/react';
import userEvent from '@testing-library/user-event';
import { useMemo } from 'react';
import { afterEach, beforeEach, describe, expect, it, vi } from 'vitest';
import { renderWithProviders } from '../test/renderWithProviders';
import type { RootState } from './storeTypes';
import { useAppDispatch, useAppSelector } from './hooks';
import { registerTabIcon } from './tabIcons';
import TitleBar from './TitleBar';
import { initialUiState, type TabEntry, type UiState } from './uiSlice';
import { createWindowControlHandlers } from './windowControls';

const ops = vi.hoisted(() => ({
  loadLists: vi.fn(),
  loadItem: vi.fn(),
  createItem: vi.fn(),
}));
vi.mock('./sectionOperations', () => ({ sectionOperations: ops }));

/** The title bar as the application root wires it. */
function Frame() {
  const dispatch = useAppDispatch();
  const isMaximized = useAppSelector((state) => state.ui.isMaximized);
  const handlers = useMemo(() => createWindowControlHandlers(dispatch), [dispatch]);
  return <TitleBar isMaximized={isMaximized} {...handlers} />;
}

/** A host whose window remembers whether it is maximised. */
function fakeHost(failing: string[] = []) {
  let maximized = false;
  const calls: string[] = [];
  window.__TESSARO__ = {
    invoke: async (name: string) => {
      calls.push(name);
      if (failing.includes(name)) throw new Error('refused');
      if (name === 'window.is_maximized') return maximized;
      if (name === 'window.maximize') maximized = true;
      if (name === 'window.unmaximize') maximized = false;
      return null;
    },
    listen: async () => 1,
    unlisten: async () => null,
  };
  return { calls, isMaximized: () => maximized };
}

const tab = (id: string | number, type: 'ai' | 'notes', model_type?: string): TabEntry => ({
  id,
  title: `标题 ${id}`,
  type,
  content: [],
  ...(model_type ? { model_type } : {}),
});

function renderFrame(ui: Partial<UiState> = {}, more: Partial<RootState> = {}) {
  return renderWithProviders(<Frame />, {
    preloadedState: { ui: { ...initialUiState, ...ui }, ...more },
  });
}

const settle = () => act(() => new Promise((r) => setTimeout(r, 0)));
const glyph = () => document.querySelector('#titlebar-maximize svg')!.getAttribute('data-glyph');

beforeEach(() => Object.values(ops).forEach((fn) => fn.mockClear()));
afterEach(() => {
  delete window.__TESSARO__;
  vi.restoreAllMocks();
});

describe('window buttons', () => {
  it('maximise toggles the window and the glyph; minimise and close call the host', async () => {
    const host = fakeHost();
    const { store } = renderFrame();
    expect(glyph()).toBe('maximize');
    await userEvent.click(document.getElementById('titlebar-maximize')!);
    expect(host.isMaximized()).toBe(true);
    expect(store.getState().ui.isMaximized).toBe(true);
    expect(glyph()).toBe('restore');
    await userEvent.click(document.getElementById('titlebar-maximize')!);
    expect(glyph()).toBe('maximize');
    await userEvent.click(document.getElementById('titlebar-minimize')!);
    await userEvent.click(document.getElementById('titlebar-close')!);
    expect(host.calls).toEqual([
      'window.is_maximized',
      'window.maximize',
      'window.is_maximized',
      'window.unmaximize',
      'window.minimize',
      'window.close',
    ]);
  });

  it('a failing host call is logged and leaves the glyph', async () => {
    const error = vi.spyOn(console, 'error').mockImplementation(() => {});
    fakeHost(['window.maximize']);
    const { store } = renderFrame();
    await userEvent.click(document.getElementById('titlebar-maximize')!);
    expect(error).toHaveBeenCalledWith('Window control error:', expect.any(Error));
    expect(store.getState().ui.isMaximized).toBe(false);
    expect(glyph()).toBe('maximize');
  });

  it('a double click on the bar or a tab toggles once; on a window button it adds nothing', async () => {
    const host = fakeHost();
    renderFrame({ openTabs: [tab('c', 'ai')] });
    fireEvent.doubleClick(screen.getByTestId('titlebar'));
    await settle();
    expect(host.isMaximized()).toBe(true);
    fireEvent.doubleClick(screen.getByRole('tab'));
    await settle();
    expect(host.isMaximized()).toBe(false);
    host.calls.length = 0;
    fireEvent.doubleClick(document.getElementById('titlebar-minimize')!);
    await settle();
    expect(host.calls).toEqual([]);
  });

  it('without the host: no window buttons, the tab bar stays, a double click asks nothing', async () => {
    const error = vi.spyOn(console, 'error').mockImplementation(() => {});
    renderFrame({ openTabs: [tab('c', 'ai')] });
    for (const name of ['最小化', '最大化', '还原', '关闭']) {
      expect(screen.queryByRole('button', { name })).toBeNull();
    }
    expect(screen.getByRole('tab')).toBeInTheDocument();
    fireEvent.doubleClick(screen.getByTestId('titlebar'));
    await settle();
    expect(error).not.toHaveBeenCalled();
  });

  it('marks the bar for the host: a drag region that toggles by itself', () => {
    fakeHost();
    renderFrame();
    const bar = screen.getByTestId('titlebar');
    expect(bar).toHaveAttribute('data-tessaro-drag-region');
    expect(bar).toHaveAttribute('data-tessaro-titlebar');
  });
});

describe('tabs', () => {
  it("a tab picks its section and hands the tab's item to that section, each time", async () => {
    const { store } = renderFrame({
      activeSection: 'ai',
      openTabs: [tab(4, 'notes'), tab('c', 'ai')],
    });
    await userEvent.click(screen.getByRole('tab', { name: /标题 4/ }));
    expect(ops.loadItem).toHaveBeenLastCalledWith(expect.any(Function), 'notes', 4);
    expect(store.getState().ui).toMatchObject({ activeViewId: 4, activeSection: 'notes' });
    expect(screen.getByRole('tab', { name: /标题 4/ })).toHaveAttribute('aria-selected', 'true');
    await userEvent.click(screen.getByRole('tab', { name: /标题 c/ }));
    expect(ops.loadItem).toHaveBeenLastCalledWith(expect.any(Function), 'ai', 'c');
    expect(store.getState().ui).toMatchObject({ activeViewId: 'c', activeSection: 'ai' });
  });

  it('an ai tab always opens its conversation', async () => {
    const { store } = renderFrame({ activeSection: 'notes', openTabs: [tab('c', 'ai')] });
    await userEvent.click(screen.getByRole('tab'));
    await userEvent.click(screen.getByRole('tab'));
    expect(ops.loadItem).toHaveBeenCalledTimes(2);
    expect(ops.loadItem).toHaveBeenCalledWith(expect.any(Function), 'ai', 'c');
    expect(store.getState().ui).toMatchObject({ activeViewId: 'c', activeSection: 'ai' });
  });

  it('the close button closes its tab and opens nothing', async () => {
    const { store } = renderFrame({
      openTabs: [tab('a', 'ai'), tab('b', 'ai')],
      activeViewId: 'a',
    });
    await userEvent.click(screen.getByRole('button', { name: '关闭 标题 b' }));
    expect(store.getState().ui.openTabs.map((t) => t.id)).toEqual(['a']);
    expect(store.getState().ui.activeViewId).toBe('a');
    expect(ops.loadItem).not.toHaveBeenCalled();
  });

  it("each tab shows the icon its section registered, or a blank of the icon's size", () => {
    registerTabIcon('ai', ({ tab }) => <i data-testid="ai-icon">{tab.model_type}</i>);
    renderFrame({ openTabs: [tab(1, 'ai', 'qwen'), tab(2, 'notes')] });
    const [ai, notes] = screen.getAllByRole('tab');
    expect(within(ai).getByTestId('ai-icon')).toHaveTextContent('qwen');
    expect(within(notes).queryByTestId('ai-icon')).toBeNull();
    expect(notes.querySelector('span[aria-hidden="true"]')).toHaveClass('h-4', 'w-4');
  });

  it('close buttons show on hover only, unless the row overflows', () => {
    const widths = vi.spyOn(HTMLElement.prototype, 'scrollWidth', 'get').mockReturnValue(100);
    vi.spyOn(HTMLElement.prototype, 'clientWidth', 'get').mockReturnValue(100);
    const tabs = Array.from({ length: 30 }, (_, i) => tab(i, 'ai'));
    const { store } = renderFrame({ openTabs: tabs.slice(0, 2) });
    const closers = () => screen.getAllByRole('button', { name: /^关闭 标题/ });
    expect(closers().every((b) => b.classList.contains('invisible'))).toBe(true);

    widths.mockReturnValue(3000);
    act(() => {
      store.dispatch({ type: 'ui/addTab', payload: tabs[2] });
      for (const t of tabs.slice(3)) store.dispatch({ type: 'ui/addTab', payload: t });
    });
    expect(closers()).toHaveLength(30);
    expect(closers().every((b) => b.classList.contains('visible'))).toBe(true);

    widths.mockReturnValue(100);
    act(() => {
      window.dispatchEvent(new Event('resize'));
    });
    expect(closers().every((b) => b.classList.contains('invisible'))).toBe(true);
  });

  it('the collapsed sidebar adds the expand and the new conversation buttons', async () => {
    const { store } = renderFrame({ isSidebarCollapsed: true });
    await userEvent.click(screen.getByRole('button', { name: '添加AI对话' }));
    expect(ops.createItem).toHaveBeenCalledTimes(1);
    expect(ops.createItem).toHaveBeenCalledWith(expect.any(Function), 'ai');
    await userEvent.click(screen.getByRole('button', { name: '展开侧边栏' }));
    expect(store.getState().ui.isSidebarCollapsed).toBe(false);
    expect(screen.queryByRole('button', { name: '展开侧边栏' })).toBeNull();
    expect(screen.queryByRole('button', { name: '添加AI对话' })).toBeNull();
  });
});

describe('tab menu', () => {
  const four = [tab('a', 'ai'), tab('b', 'ai'), tab('c', 'ai'), tab('d', 'ai')];
  const ids = (s: RootState) => s.ui.openTabs.map((t) => t.id);

  it.each([
    { entry: '关闭所有', on: 'b', tabs: [], active: null },
    { entry: '关闭左侧标签页', on: 'c', tabs: ['c', 'd'], active: null },
    { entry: '关闭右侧标签页', on: 'b', tabs: ['a', 'b'], active: 'b' },
    { entry: '关闭其他', on: 'c', tabs: ['c'], active: 'c' },
  ])('"$entry" on $on', async ({ entry, on, tabs, active }) => {
    const { store } = renderFrame({ openTabs: four, activeViewId: 'b' });
    fireEvent.contextMenu(screen.getByRole('tab', { name: new RegExp(`标题 ${on}`) }));
    await userEvent.click(screen.getByRole('menuitem', { name: entry }));
    expect(ids(store.getState())).toEqual(tabs);
    expect(store.getState().ui.activeViewId).toBe(active);
    expect(screen.queryByRole('menu')).toBeNull();
  });

  it('opens at the pointer, moves to another tab, closes on a press outside', () => {
    const { store } = renderFrame({ openTabs: four, activeViewId: 'a' });
    const [a, , , d] = screen.getAllByRole('tab');
    const event = fireEvent.contextMenu(a, { clientX: 30, clientY: 20 });
    expect(event).toBe(false);
    expect(screen.getByRole('menu')).toHaveStyle({ left: '30px', top: '20px' });

    fireEvent.mouseDown(d, { button: 2 });
    fireEvent.contextMenu(d, { clientX: 300, clientY: 25 });
    expect(screen.getAllByRole('menu')).toHaveLength(1);
    expect(screen.getByRole('menu')).toHaveStyle({ left: '300px' });
    fireEvent.click(screen.getByRole('menuitem', { name: '关闭左侧标签页' }));
    expect(ids(store.getState())).toEqual(['d']);

    fireEvent.contextMenu(screen.getByRole('tab'), { clientX: 5, clientY: 5 });
    fireEvent.mouseDown(document.body);
    expect(screen.queryByRole('menu')).toBeNull();
  });

  it('the row suppresses the web view menu everywhere', () => {
    renderFrame();
    expect(fireEvent.contextMenu(screen.getByRole('tablist'))).toBe(false);
  });
});
