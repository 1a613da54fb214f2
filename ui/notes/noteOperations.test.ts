import toast from 'react-hot-toast';
import { afterEach, beforeEach, describe, expect, it, vi } from 'vitest';
import { makeStore } from '../app/store';
import { fakeWrapperService } from '../test/fakeService';
import {
  createNewView,
  loadNoteFavorites,
  loadNoteViewContent,
  loadPrivatePages,
  removeNoteView,
  renameNote,
  toggleNoteFavorite,
} from './noteOperations';
import { initialNoteState, type NoteState } from './noteSlice';
import type { PageEntry } from './noteTypes';

let service: ReturnType<typeof fakeWrapperService>;
let toastError: ReturnType<typeof vi.spyOn>;

beforeEach(() => {
  toastError = vi.spyOn(toast, 'error');
  vi.spyOn(console, 'error').mockImplementation(() => {});
});
afterEach(() => {
  service?.restore();
  vi.restoreAllMocks();
});

const page = (view_id: number | string, name: string, is_favorite = 0): PageEntry => ({
  view_id,
  name,
  is_favorite,
  layout: 'default',
});

// The operations of one table differ in their types; the store runs each the same way.
type AnyOperation = Parameters<ReturnType<typeof makeStore>['dispatch']>[0];
function settle(store: ReturnType<typeof makeStore>, operation: unknown) {
  return store.dispatch(operation as AnyOperation) as unknown as Promise<{
    meta: { requestStatus: string };
    payload: unknown;
  }>;
}

function storeWith(note: Partial<NoteState>) {
  return makeStore({ note: { ...initialNoteState, ...note } });
}

describe('note operations against the service', () => {
  it('sends each call with its body fields in order to its path', async () => {
    service = fakeWrapperService((path) =>
      path.endsWith('/create_view') ? { Status: 200, view_id: 9 } : { Status: 200, Views: [] },
    );
    const store = storeWith({});
    await store.dispatch(createNewView({ name: '新页面', layout: 'default', parent_view_id: 1 }));
    await store.dispatch(loadPrivatePages());
    await store.dispatch(loadNoteFavorites());
    await store.dispatch(renameNote({ view_id: 9, newName: 'x' }));
    await store.dispatch(toggleNoteFavorite({ view_id: 9, name: 'x', status: 1 }));
    await store.dispatch(removeNoteView(9));
    expect(service.calls.map((c) => [c.path, JSON.stringify(c.body)])).toEqual([
      ['/api/vip/lumo_note/create_view', '{"name":"新页面","layout":"default","parent_view_id":1}'],
      ['/api/vip/lumo_note/get_private_views', '{"workspaceId":1}'],
      ['/api/vip/lumo_note/get_favorites', '{"workspaceId":1}'],
      ['/api/vip/lumo_note/rename_view', '{"view_id":9,"name":"x"}'],
      ['/api/vip/lumo_note/set_favorite', '{"view_id":9,"status":1}'],
      ['/api/vip/lumo_note/delete_view', '{"view_id":9}'],
    ]);
  });

  // Each case: the lists before, the operation and the service's reply, the lists after.
  it.each([
    {
      name: 'a created document comes first with its given name',
      before: { privatePages: [page(1, 'a')] },
      reply: { Status: 200, view_id: 'v2', name: 'ignored' },
      run: () => createNewView({ name: '新页面', layout: 'default', parent_view_id: 1 }),
      after: { privatePages: [{ view_id: 'v2', name: '新页面' }, page(1, 'a')] },
    },
    {
      name: 'private pages replace the list; fields the client does not read stay',
      before: { privatePages: [page(1, 'old')] },
      reply: { Status: 200, Views: [{ view_id: 2, name: 'b', extra: { deep: true } }] },
      run: () => loadPrivatePages(),
      after: { privatePages: [{ view_id: 2, name: 'b', extra: { deep: true } }] },
    },
    {
      name: 'private pages with Views null is an empty list',
      before: { privatePages: [page(1, 'old')] },
      reply: { Status: 200, Views: null },
      run: () => loadPrivatePages(),
      after: { privatePages: [] },
    },
    {
      name: 'a refused private pages call (no Views) empties the list',
      before: { privatePages: [page(1, 'old')] },
      reply: { Status: 403, Message: '无权' },
      run: () => loadPrivatePages(),
      after: { privatePages: [] },
    },
    {
      name: 'favourites all carry is_favorite 1',
      before: { favorites: [] },
      reply: { Status: 200, Views: [page(3, 'c', 0), { view_id: 4, name: 'd' }] },
      run: () => loadNoteFavorites(),
      after: { favorites: [page(3, 'c', 1), { view_id: 4, name: 'd', is_favorite: 1 }] },
    },
    {
      name: 'a favourites reply without Views fails and keeps the list',
      before: { favorites: [page(3, 'c', 1)] },
      reply: { Status: 403, Message: '' },
      run: () => loadNoteFavorites(),
      after: { favorites: [page(3, 'c', 1)] },
      fails: true,
    },
    {
      name: 'making a favourite that is already listed does not add it twice',
      before: { privatePages: [page(5, 'e', 0)], favorites: [page(5, 'e', 1)] },
      reply: { Status: 200 },
      run: () => toggleNoteFavorite({ view_id: 5, name: 'e', status: 1 }),
      after: { privatePages: [page(5, 'e', 1)], favorites: [page(5, 'e', 1)] },
    },
    {
      name: 'a new favourite goes in front of the favourites',
      before: { privatePages: [page(6, 'f', 0)], favorites: [page(5, 'e', 1)] },
      reply: { Status: 200 },
      run: () => toggleNoteFavorite({ view_id: 6, name: 'f', status: 1 }),
      after: {
        privatePages: [page(6, 'f', 1)],
        favorites: [{ view_id: 6, name: 'f', is_favorite: 1 }, page(5, 'e', 1)],
      },
    },
    {
      name: 'removing a favourite keeps the document in the private pages, marked 0',
      before: { privatePages: [page(5, 'e', 1)], favorites: [page(5, 'e', 1)] },
      reply: { Status: 200 },
      run: () => toggleNoteFavorite({ view_id: 5, name: 'e', status: 0 }),
      after: { privatePages: [page(5, 'e', 0)], favorites: [] },
    },
    {
      name: 'ids are compared strictly: "5" is not 5',
      before: { privatePages: [page(5, 'e', 0)], favorites: [] },
      reply: { Status: 200 },
      run: () => renameNote({ view_id: '5', newName: 'z' }),
      after: { privatePages: [page(5, 'e', 0)], favorites: [] },
    },
    {
      name: 'renaming changes both lists',
      before: { privatePages: [page(5, 'e', 1), page(7, 'g')], favorites: [page(5, 'e', 1)] },
      reply: { Status: 200 },
      run: () => renameNote({ view_id: 5, newName: '新名' }),
      after: { privatePages: [page(5, '新名', 1), page(7, 'g')], favorites: [page(5, '新名', 1)] },
    },
    {
      name: 'deleting removes the document from both lists at once',
      before: { privatePages: [page(5, 'e', 1), page(7, 'g')], favorites: [page(5, 'e', 1)] },
      reply: { Status: 200 },
      run: () => removeNoteView(5),
      after: { privatePages: [page(7, 'g')], favorites: [] },
    },
  ])('$name', async ({ before, reply, run, after, fails }) => {
    service = fakeWrapperService(() => reply);
    const store = storeWith(before);
    const outcome = await settle(store, run());
    expect(outcome.meta.requestStatus).toBe(fails ? 'rejected' : 'fulfilled');
    expect(store.getState().note).toMatchObject(after);
  });

  it.each([
    { run: () => removeNoteView(5), fallback: '删除文档失败' },
    { run: () => renameNote({ view_id: 5, newName: 'z' }), fallback: '重命名失败' },
    { run: () => toggleNoteFavorite({ view_id: 5, name: 'e', status: 1 }), fallback: '操作失败' },
  ])('a Status 403 envelope fails $fallback with its Message or the fallback', async (c) => {
    const lists = { privatePages: [page(5, 'e')], favorites: [] };
    for (const [Message, expected] of [
      ['不是你的文档', '不是你的文档'],
      ['', c.fallback],
    ]) {
      service?.restore();
      service = fakeWrapperService(() => ({ Status: 403, Message }));
      toastError.mockClear();
      const store = storeWith(lists);
      const outcome = await settle(store, c.run());
      expect(outcome).toMatchObject({ meta: { requestStatus: 'rejected' }, payload: expected });
      expect(toastError).toHaveBeenCalledWith(expected);
      expect(store.getState().note).toMatchObject(lists);
    }
  });

  it('a created document without an id fails rather than naming nothing', async () => {
    service = fakeWrapperService(() => ({ Status: 403, Message: '额度已满' }));
    const store = storeWith({});
    const outcome = await store.dispatch(
      createNewView({ name: '新页面', layout: 'default', parent_view_id: 1 }),
    );
    expect(outcome.meta.requestStatus).toBe('rejected');
    expect(toastError).toHaveBeenCalledWith('创建新页面失败，请稍后重试');
    expect(store.getState().note.privatePages).toEqual([]);
  });
});

describe('note/loadNoteViewContent', () => {
  it('stores the content exactly as sent and yields the name', async () => {
    const content = [{ type: 'p', id: 'ab3de', children: [{ text: 'x', bold: true }] }];
    service = fakeWrapperService(() => ({
      Status: 200,
      Document: { view_id: 3, name: '周报', view_content: content },
    }));
    const store = storeWith({});
    const outcome = await store.dispatch(loadNoteViewContent(3));
    expect(outcome.payload).toEqual({ view_id: 3, content, name: '周报' });
    expect(store.getState().note.contentsById['3']).toEqual(content);
  });

  it.each([
    { name: 'a refused envelope', reply: { Status: 403, Message: '' } },
    { name: 'a reply without Document', reply: { Status: 200 } },
    { name: 'a server failure', reply: { Status: 500, Message: '坏了' } },
  ])('$name fails with its toast and leaves the contents alone', async ({ reply }) => {
    service = fakeWrapperService(() => reply);
    const store = storeWith({ contentsById: { 3: ['kept'] } });
    const outcome = await store.dispatch(loadNoteViewContent(3));
    expect(outcome.meta.requestStatus).toBe('rejected');
    expect(toastError).toHaveBeenCalledWith('获取文档失败，请稍后重试');
    expect(store.getState().note.contentsById).toEqual({ 3: ['kept'] });
  });
});
