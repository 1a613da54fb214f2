import { serviceUrl } from '../core/config';
import { errorMessage, request, type Envelope } from '../core/request';
import type { PageEntry, ViewId } from './noteTypes';
import { createSaveBodyWriter } from './saving/saveBody';

// The document calls of the service. Every one goes through the request wrapper, which shows
// the toast of a failed call; the callers decide what a refused envelope means.

export const NOTE_PATHS = {
  create: '/api/vip/lumo_note/create_view',
  privatePages: '/api/vip/lumo_note/get_private_views',
  open: '/api/vip/lumo_note/open_view',
  favorites: '/api/vip/lumo_note/get_favorites',
  remove: '/api/vip/lumo_note/delete_view',
  rename: '/api/vip/lumo_note/rename_view',
  setFavorite: '/api/vip/lumo_note/set_favorite',
  save: '/api/vip/lumo_note/update_document_content',
} as const;

// The client knows one workspace only.
const WORKSPACE_ID = 1;
const JSON_HEADERS = { 'Content-Type': 'application/json' };

function post(path: string, body: unknown, headers?: Record<string, string>): Promise<Envelope> {
  return request(serviceUrl(path), { method: 'POST', body: JSON.stringify(body), headers });
}

export function createView(name: string, layout: string, parent_view_id: ViewId) {
  return post(NOTE_PATHS.create, { name, layout, parent_view_id }, JSON_HEADERS);
}

/**
 * The private pages envelope, or nothing when the call failed: the failure is logged here, and
 * the caller finds no `Views` in nothing.
 */
export async function listPrivateViews(): Promise<Envelope | undefined> {
  try {
    return await post(NOTE_PATHS.privatePages, { workspaceId: WORKSPACE_ID }, JSON_HEADERS);
  } catch (error) {
    console.error('获取私人页面失败:', errorMessage(error));
    return undefined;
  }
}

export function openView(view_id: ViewId) {
  return post(NOTE_PATHS.open, { view_id }, JSON_HEADERS);
}

export function listFavoriteViews() {
  return post(NOTE_PATHS.favorites, { workspaceId: WORKSPACE_ID });
}

export function deleteView(view_id: ViewId) {
  return post(NOTE_PATHS.remove, { view_id });
}

export function renameView(view_id: ViewId, name: string) {
  return post(NOTE_PATHS.rename, { view_id, name });
}

export function setFavorite(view_id: ViewId, status: number) {
  return post(NOTE_PATHS.setFavorite, { view_id, status });
}

const writeSaveBody = createSaveBodyWriter();

/**
 * The body of a save: the whole value goes as a JSON value, never as a string of JSON. The text
 * of blocks unchanged since an earlier save is reused, so a save costs what changed.
 */
export function saveBody(view_id: ViewId, value: unknown): string {
  return writeSaveBody(view_id, value);
}

/**
 * Saves a document's whole content. Not a store operation: it changes no state, and a failure
 * has been shown by the wrapper's toast already.
 */
export function saveDocument(view_id: ViewId, change: { value: unknown }): Promise<Envelope> {
  return request(serviceUrl(NOTE_PATHS.save), {
    method: 'POST',
    body: saveBody(view_id, change.value),
  });
}

export function isPageList(value: unknown): value is PageEntry[] {
  return Array.isArray(value);
}
