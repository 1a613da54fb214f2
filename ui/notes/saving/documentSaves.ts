import { serviceUrl } from '../../core/config';
import { beforeLeaving } from '../../core/leaving';
import { buildHeaders } from '../../core/request';
import { NOTE_PATHS, saveBody, saveDocument } from '../noteCalls';
import type { ViewId } from '../noteTypes';
import { createSaveScheduler, type SaveScheduler } from './saveScheduler';

// Chromium refuses keep-alive requests above 64 KiB in flight; larger saves go as a plain
// request, which the page's end may still cut off.
const KEEPALIVE_LIMIT_BYTES = 64 * 1024;

/**
 * A save sent while the page goes away (reload, closing a browser tab). The request wrapper's
 * XMLHttpRequest is cancelled with the page; a keep-alive fetch outlives it.
 */
export function sendSaveAsPageEnds(view_id: ViewId, value: unknown): Promise<unknown> {
  const body = saveBody(view_id, value);
  const keepalive = new Blob([body]).size <= KEEPALIVE_LIMIT_BYTES;
  return fetch(serviceUrl(NOTE_PATHS.save), {
    method: 'POST',
    headers: buildHeaders(),
    body,
    keepalive,
  });
}

/** The saves of every document editor of the window. */
export const documentSaves: SaveScheduler = createSaveScheduler((view_id, value) =>
  saveDocument(view_id, { value }),
);

/**
 * Makes pending saves go out before the user leaves: sign-out and the close button wait for
 * them (through the request wrapper); the page's end sends them as keep-alive requests.
 * Returns the undoing.
 */
export function flushWhenLeaving(saves: SaveScheduler): () => void {
  const unregister = beforeLeaving(() => saves.flush());
  const pageHidden = () => void saves.flush(sendSaveAsPageEnds);
  window.addEventListener('pagehide', pageHidden);
  return () => {
    unregister();
    window.removeEventListener('pagehide', pageHidden);
  };
}
