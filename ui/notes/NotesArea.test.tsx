import { act, screen, waitFor, within } from '@testing-library/react';
import userEvent from '@testing-library/user-event';
import toast from 'react-hot-toast';
import { afterEach, beforeEach, describe, expect, it, vi } from 'vitest';
import { sectionOperations } from '../core/sectionOperations';
import { makeStore } from '../app/store';
import { initialUiState, type TabEntry, type UiState } from '../core/uiSlice';
import { fakeWrapperService } from '../test/fakeService';
import { renderWithProviders } from '../test/renderWithProviders';
import NotesArea, { NO_DOCUMENT_TEXT } from './NotesArea';
import './notesSection';
import { initialNoteState, type NoteState } from './noteSlice';
import type { PageEntry } from './noteTypes';
import { documentSaves } from './saving/documentSaves';

// A stand-in for the block editor: shows what it was given and reports a change on demand.
vi.mock('./editor/DocumentEditor', () => ({
  default: ({
    viewId,
    value,
    onChange,
  }: {
    viewId: string;
    value: unknown;
    onChange: (v: unknown[]) => void;
  }) => (
    <div data-testid="editor" data-view-id={viewId}>
      <pre data-testid="editor-value">{JSON.stringify(value)}</pre>
      <button type="button" onClick={() => onChange([{ type: 'p', children: [{ text: '改' }] }])}>
        edit
      </button>
    </div>
  ),
}));

const page = (view_id: number, name: string, is_favorite = 0): PageEntry => ({
  view_id,
  name,
  is_favorite,
});
const notesTab = (id: number, content: unknown[], title = `文档${id}`): TabEntry => ({
  id,
  title,
  type: 'notes',
  content,
});
const stored = [{ type: 'p', children: [{ text: '存的' }] }];

let service: ReturnType<typeof fakeWrapperService>;
let openReply: (view_id: unknown) => unknown;

beforeEach(() => {
  vi.spyOn(console, 'error').mockImplementation(() => {});
  vi.spyOn(toast, 'error');
  vi.spyOn(toast, 'success');
  openReply = (view_id) => ({
    Status: 200,
    Document: { view_id, name: `名${String(view_id)}`, view_content: stored },
  });
  service = fakeWrapperService((path, body) => {
    if (path.endsWith('/open_view')) return openReply((body as { view_id: unknown }).view_id);
    if (path.endsWith('/create_view')) return { Status: 200, view_id: 42, name: '新页面' };
    return { Status: 200 };
  });
});
afterEach(async () => {
  await documentSaves.flush(() => undefined);
  service.restore();
  vi.restoreAllMocks();
});

function renderNotes(note: Partial<NoteState> = {}, ui: Partial<UiState> = {}) {
  return renderWithProviders(<NotesArea />, {
    preloadedState: {
      note: { ...initialNoteState, ...note },
      ui: { ...initialUiState, activeSection: 'notes', ...ui },
    },
  });
}

const line = (list: string, id: number) =>
  document.querySelector<HTMLElement>(`[data-list="${list}"][data-view-id="${id}"]`)!;
const opened = () => service.calls.filter((c) => c.path.endsWith('/open_view'));

describe('opening a document from the sidebar', () => {
  it('highlights the line at once, then opens the loaded content in a new tab', async () => {
    const { store } = renderNotes({ privatePages: [page(3, '周报')] });
    await userEvent.click(line('private', 3));
    expect(line('private', 3)).toHaveAttribute('aria-current', 'true');
    await screen.findByTestId('editor');
    expect(store.getState().ui).toMatchObject({
      activeViewId: 3,
      selectedViewId: 3,
      lastActiveTabByType: { notes: 3 },
      openTabs: [{ id: 3, title: '名3', type: 'notes', content: stored }],
    });
    expect(screen.getByTestId('editor-value').textContent).toBe(JSON.stringify(stored));
  });

  it.each([
    { name: 'an empty name titles the tab "页面 " and the id', doc: { name: '' }, title: '页面 8' },
    { name: 'no content opens as an empty list', doc: { view_content: null }, content: [] },
    {
      name: 'a text content is kept for the editor to read as HTML',
      doc: { view_content: '<p>x</p>' },
      content: '<p>x</p>',
    },
  ])('$name', async ({ doc, title, content }) => {
    openReply = (view_id) => ({
      Status: 200,
      Document: { view_id, name: '名', view_content: stored, ...doc },
    });
    const { store } = renderNotes({ privatePages: [page(8, '')] });
    await userEvent.click(line('private', 8));
    await screen.findByTestId('editor');
    const [tab] = store.getState().ui.openTabs;
    if (title) expect(tab.title).toBe(title);
    if (content) expect(tab.content).toEqual(content);
  });

  it('an already open tab keeps its own content (edits newer than the stored ones)', async () => {
    const edited = [{ type: 'p', children: [{ text: '未保存的修改' }] }];
    const { store } = renderNotes(
      { privatePages: [page(3, '周报')] },
      { openTabs: [notesTab(3, edited, '旧标题')] },
    );
    await userEvent.click(line('private', 3));
    await screen.findByTestId('editor');
    expect(opened()).toHaveLength(1);
    expect(store.getState().ui.openTabs).toEqual([notesTab(3, edited, '旧标题')]);
    expect(screen.getByTestId('editor-value').textContent).toBe(JSON.stringify(edited));
  });

  it('a failed open without a tab opens nothing, shows no editor and saves nothing', async () => {
    openReply = () => ({ Status: 500, Message: '数据库忙' });
    const { store } = renderNotes({ privatePages: [page(3, '周报')] }, { activeViewId: null });
    await userEvent.click(line('private', 3));
    await waitFor(() => expect(toast.error).toHaveBeenCalledWith('获取文档失败，请稍后重试'));
    expect(store.getState().ui).toMatchObject({ openTabs: [], activeViewId: null });
    expect(screen.queryByTestId('editor')).toBeNull();
    expect(screen.getByText(NO_DOCUMENT_TEXT)).toBeInTheDocument();
    expect(documentSaves.pendingIds()).toEqual([]);
  });

  it('a failed open with a tab shows that tab with the content it holds', async () => {
    openReply = () => ({ Status: 403, Message: '' });
    const mine = [{ type: 'p', children: [{ text: '我的' }] }];
    const { store } = renderNotes(
      { privatePages: [page(3, '周报'), page(4, '其他')] },
      { openTabs: [notesTab(3, mine), notesTab(4, [])], activeViewId: 4 },
    );
    await userEvent.click(line('private', 3));
    await waitFor(() => expect(store.getState().ui.activeViewId).toBe(3));
    expect(screen.getByTestId('editor')).toHaveAttribute('data-view-id', '3');
    expect(screen.getByTestId('editor-value').textContent).toBe(JSON.stringify(mine));
  });

  it('"新建文档" creates "新页面", lists it first and opens it', async () => {
    const { store } = renderNotes({ privatePages: [page(1, 'a')] });
    await userEvent.click(screen.getByTitle('新建文档'));
    await screen.findByTestId('editor');
    const create = service.calls.find((c) => c.path.endsWith('/create_view'));
    expect(create?.body).toEqual({ name: '新页面', layout: 'default', parent_view_id: 1 });
    expect(store.getState().note.privatePages[0]).toEqual({ view_id: 42, name: '新页面' });
    expect(store.getState().ui.activeViewId).toBe(42);
  });
});

describe('the document area', () => {
  it('an editor change goes into the tab and is saved under that view_id a second later', async () => {
    const { store } = renderNotes({}, { openTabs: [notesTab(5, stored)], activeViewId: 5 });
    vi.useFakeTimers({ shouldAdvanceTime: true });
    try {
      await act(async () => (await screen.findByText('edit')).click());
      const changed = [{ type: 'p', children: [{ text: '改' }] }];
      expect(store.getState().ui.openTabs[0].content).toEqual(changed);
      expect(documentSaves.pendingIds()).toEqual([5]);
      await act(async () => vi.advanceTimersByTimeAsync(1000));
      const save = service.calls.find((c) => c.path.endsWith('/update_document_content'));
      expect(save?.body).toEqual({ view_id: 5, view_content: changed });
    } finally {
      vi.useRealTimers();
    }
  });

  it('an active id without an open notes tab shows neither editor nor placeholder', () => {
    renderNotes({}, { openTabs: [{ ...notesTab(5, []), type: 'ai' }], activeViewId: 5 });
    expect(screen.queryByTestId('editor')).toBeNull();
    expect(screen.queryByText(NO_DOCUMENT_TEXT)).toBeNull();
  });
});

describe('sidebar menus and dialogs', () => {
  const lists = {
    favorites: [page(5, '收藏的', 1)],
    privatePages: [page(5, '收藏的', 1), page(6, '普通')],
  };
  const openMenu = async (list: string, id: number) => {
    await userEvent.click(within(line(list, id)).getByTitle('菜单'));
    return within(line(list, id)).getByRole('menu');
  };

  it('one menu open at a time, per list; outside clicks close it; the line does not open', async () => {
    renderNotes(lists);
    const favMenu = await openMenu('favorites', 5);
    expect(within(favMenu).getByText('取消收藏')).toBeInTheDocument();
    await openMenu('private', 5);
    expect(within(line('favorites', 5)).queryByRole('menu')).toBeNull();
    expect(within(line('private', 6)).queryByRole('menu')).toBeNull();
    await userEvent.click(document.body);
    expect(screen.queryByRole('menu')).toBeNull();
    expect(opened()).toHaveLength(0);
  });

  it('un-favouriting from the favourites removes the line and offers "收藏" in private pages', async () => {
    const { store } = renderNotes(lists);
    await userEvent.click(within(await openMenu('favorites', 5)).getByText('取消收藏'));
    await waitFor(() => expect(store.getState().note.favorites).toEqual([]));
    expect(screen.queryByRole('menu')).toBeNull();
    expect(within(await openMenu('private', 5)).getByText('收藏')).toBeInTheDocument();
    expect(service.calls.at(-1)?.body).toEqual({ view_id: 5, status: 0 });
  });

  it('renaming sends the typed text and changes both sections but not the open tab', async () => {
    const { store } = renderNotes(lists, { openTabs: [notesTab(5, [], '收藏的')] });
    await userEvent.click(within(await openMenu('private', 5)).getByText('重命名'));
    const dialog = screen.getByRole('dialog', { name: '重命名文档' });
    const field = within(dialog).getByPlaceholderText('请输入新的名称');
    expect(field).toHaveValue('收藏的');
    await userEvent.clear(field);
    await userEvent.type(field, '改名了');
    await userEvent.click(within(dialog).getByText('确认'));
    expect(screen.queryByRole('dialog')).toBeNull();
    await waitFor(() => expect(line('favorites', 5)).toHaveAttribute('title', '改名了'));
    expect(line('private', 5)).toHaveAttribute('title', '改名了');
    expect(store.getState().ui.openTabs[0].title).toBe('收藏的');
  });

  it('renaming is cancelled by the overlay', async () => {
    renderNotes(lists);
    await userEvent.click(within(await openMenu('private', 6)).getByText('重命名'));
    await userEvent.click(screen.getByRole('dialog').parentElement!);
    expect(screen.queryByRole('dialog')).toBeNull();
    expect(service.calls.some((c) => c.path.endsWith('/rename_view'))).toBe(false);
  });

  it('deleting the open document closes its tab and drops its waiting save', async () => {
    const { store } = renderNotes(lists, {
      openTabs: [notesTab(5, stored)],
      activeViewId: 5,
    });
    documentSaves.schedule(5, stored);
    await userEvent.click(within(await openMenu('private', 5)).getByText('删除'));
    const dialog = screen.getByRole('dialog', { name: '确认删除' });
    expect(dialog).toHaveTextContent('您确定要删除该文档吗？此操作无法撤销。');
    await userEvent.click(within(dialog).getByText('确认'));
    await waitFor(() => expect(screen.queryByRole('dialog')).toBeNull());
    expect(store.getState().ui.openTabs).toEqual([]);
    expect(store.getState().note).toMatchObject({ favorites: [], privatePages: [page(6, '普通')] });
    expect(documentSaves.pendingIds()).toEqual([]);
    expect(toast.success).toHaveBeenCalledWith('文档已成功删除');
  });

  it('a refused deletion keeps the document and its tab', async () => {
    service.restore();
    service = fakeWrapperService(() => ({ Status: 403, Message: '' }));
    const { store } = renderNotes(lists, { openTabs: [notesTab(6, [])] });
    await userEvent.click(within(await openMenu('private', 6)).getByText('删除'));
    await userEvent.click(within(screen.getByRole('dialog')).getByText('确认'));
    await waitFor(() => expect(screen.queryByRole('dialog')).toBeNull());
    expect(toast.error).toHaveBeenCalledWith('删除文档失败');
    expect(store.getState().ui.openTabs).toHaveLength(1);
    expect(store.getState().note.privatePages).toHaveLength(2);
  });
});

describe('what the frame starts for the notes section', () => {
  it("both lists at once, and a tab's content by its id", async () => {
    const store = makeStore();
    sectionOperations.loadLists(store.dispatch, 'notes');
    sectionOperations.loadItem(store.dispatch, 'notes', 'v7');
    await waitFor(() => expect(service.calls).toHaveLength(3));
    expect(service.calls.map((c) => [c.path.split('/').pop(), c.body])).toEqual([
      ['get_private_views', { workspaceId: 1 }],
      ['get_favorites', { workspaceId: 1 }],
      ['open_view', { view_id: 'v7' }],
    ]);
    await waitFor(() => expect(store.getState().note.contentsById.v7).toEqual(stored));
  });

  it('a tab of a document already held marks it without asking for it again', async () => {
    const held = [{ type: 'p', children: [{ text: '未存的改动' }] }];
    const store = makeStore({
      note: { ...initialNoteState, contentsById: { v7: held } },
    });
    sectionOperations.loadItem(store.dispatch, 'notes', 'v7');
    sectionOperations.loadItem(store.dispatch, 'notes', 'v8');
    await waitFor(() => expect(store.getState().note.contentsById.v8).toEqual(stored));
    expect(service.calls.map((c) => c.body)).toEqual([{ view_id: 'v8' }]);
    expect(store.getState().note.contentsById.v7).toEqual(held);
    expect(store.getState().ui.selectedViewId).toBe('v8');
  });
});

describe('the header', () => {
  it.each([
    {
      user: { nickname: 'li', avatar: 'QUJD' },
      src: 'data:image/jpeg;base64,QUJD',
      text: 'li 的笔记',
    },
    {
      user: { nickname: '', avatar: 'data:image/png;base64,eA==' },
      src: 'data:image/png;base64,eA==',
      text: '你 的笔记',
    },
    { user: { nickname: 'zoe' }, initial: 'Z', text: 'zoe 的笔记' },
    { user: {}, initial: 'U', text: '你 的笔记' },
  ])('$text with $user', ({ user, src, initial, text }) => {
    renderWithProviders(<NotesArea />, {
      preloadedState: { user: { userInfo: user } as never },
    });
    expect(screen.getByText(text)).toBeInTheDocument();
    if (src) expect(screen.getByAltText('你的头像')).toHaveAttribute('src', src);
    if (initial) expect(screen.getByTestId('notes-avatar-initial')).toHaveTextContent(initial);
  });
});
