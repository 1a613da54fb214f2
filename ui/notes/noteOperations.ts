import toast from 'react-hot-toast';
import { errorMessage, type Envelope } from '../core/request';
import { createAppAsyncThunk } from '../core/thunk';
import {
  createView,
  deleteView,
  isPageList,
  listFavoriteViews,
  listPrivateViews,
  openView,
  renameView,
  setFavorite,
} from './noteCalls';
import type { LoadedDocument, PageEntry, ViewId } from './noteTypes';

// The notes operations: with the save call, the only code that talks to the service about
// documents. Each one settles with its outcome; none throws into its caller.

/** Refused envelopes (Status 403 comes back from the wrapper) fail with their message. */
function demandSuccess(reply: Envelope, fallback: string): Envelope {
  if (reply.Status !== 200) throw new Error(reply.Message || fallback);
  return reply;
}

export const loadPrivatePages = createAppAsyncThunk(
  'note/loadPrivatePages',
  async (_: void, { rejectWithValue }) => {
    const reply = await listPrivateViews();
    if (!reply) return rejectWithValue('获取私人页面失败');
    return isPageList(reply.Views) ? reply.Views : [];
  },
);

export const loadNoteFavorites = createAppAsyncThunk(
  'note/loadNoteFavorites',
  async (_: void, { rejectWithValue }) => {
    try {
      const reply = await listFavoriteViews();
      if (!isPageList(reply.Views)) return rejectWithValue(reply.Message || '获取收藏夹失败');
      return reply.Views.map((entry): PageEntry => ({ ...entry, is_favorite: 1 }));
    } catch (error) {
      return rejectWithValue(errorMessage(error) || '获取收藏夹失败');
    }
  },
);

export const loadNoteViewContent = createAppAsyncThunk(
  'note/loadNoteViewContent',
  async (
    view_id: ViewId,
    { rejectWithValue },
  ): Promise<LoadedDocument | ReturnType<typeof rejectWithValue>> => {
    try {
      const reply = await openView(view_id);
      const document = reply.Document as Record<string, unknown> | null | undefined;
      // Without the document there is no content to edit: opening it would save over it.
      if (reply.Status !== 200 || document === null || typeof document !== 'object') {
        throw new Error(reply.Message || '获取文档失败');
      }
      const name = typeof document.name === 'string' ? document.name : '';
      return { view_id, content: document.view_content, name };
    } catch (error) {
      toast.error('获取文档失败，请稍后重试');
      return rejectWithValue(errorMessage(error) || '获取文档失败');
    }
  },
);

export interface NewViewRequest {
  name: string;
  layout: string;
  parent_view_id: ViewId;
}

export const createNewView = createAppAsyncThunk(
  'note/createNewView',
  async ({ name, layout, parent_view_id }: NewViewRequest, { rejectWithValue }) => {
    try {
      const reply = await createView(name, layout, parent_view_id);
      const view_id = reply.view_id as ViewId | null | undefined;
      // A reply without an id names no document that could be opened.
      if (view_id === undefined || view_id === null) {
        throw new Error(reply.Message || '创建新页面失败');
      }
      return { view_id, name };
    } catch (error) {
      toast.error('创建新页面失败，请稍后重试');
      return rejectWithValue(errorMessage(error) || '创建新页面失败');
    }
  },
);

export const removeNoteView = createAppAsyncThunk(
  'note/removeNoteView',
  async (view_id: ViewId, { rejectWithValue }) => {
    try {
      demandSuccess(await deleteView(view_id), '删除文档失败');
      return view_id;
    } catch (error) {
      const message = errorMessage(error) || '删除文档失败';
      toast.error(message);
      return rejectWithValue(message);
    }
  },
);

export const renameNote = createAppAsyncThunk(
  'note/renameNote',
  async ({ view_id, newName }: { view_id: ViewId; newName: string }, { rejectWithValue }) => {
    try {
      demandSuccess(await renameView(view_id, newName), '重命名失败');
      return { view_id, newName };
    } catch (error) {
      const message = errorMessage(error) || '重命名失败';
      toast.error(message);
      return rejectWithValue(message);
    }
  },
);

export const toggleNoteFavorite = createAppAsyncThunk(
  'note/toggleNoteFavorite',
  async (
    { view_id, name, status }: { view_id: ViewId; name: string; status: number },
    { rejectWithValue },
  ) => {
    try {
      demandSuccess(await setFavorite(view_id, status), '操作失败');
      return { view_id, name, status };
    } catch (error) {
      const message = errorMessage(error) || '操作失败';
      toast.error(message);
      return rejectWithValue(message);
    }
  },
);
