import type { ContentPart } from '../chatCalls';
import { documentParts, type AttachedNote } from './attachedNotes';

// What the composer attaches to a message: data URLs of chosen or dropped files.

export const MAX_CHOSEN_FILE_BYTES = 100 * 1024 * 1024;

/** MIME type of a dropped file by the extension after its last dot (any case). */
const MIME_BY_EXTENSION: Readonly<Record<string, string>> = {
  png: 'image/png',
  jpg: 'image/jpeg',
  jpeg: 'image/jpeg',
  gif: 'image/gif',
  bmp: 'image/bmp',
  webp: 'image/webp',
  pdf: 'application/pdf',
};
const FALLBACK_MIME = 'application/octet-stream';

function extensionOf(path: string): string {
  const dot = path.lastIndexOf('.');
  return dot < 0 ? '' : path.slice(dot + 1).toLowerCase();
}

/** Whether a dropped path ends in one of the accepted extensions. */
export function isAcceptedPath(path: string): boolean {
  return Object.hasOwn(MIME_BY_EXTENSION, extensionOf(path));
}

export function mimeTypeOf(path: string): string {
  const extension = extensionOf(path);
  return Object.hasOwn(MIME_BY_EXTENSION, extension) ? MIME_BY_EXTENSION[extension] : FALLBACK_MIME;
}

export function dataUrlOf(path: string, base64: string): string {
  return `data:${mimeTypeOf(path)};base64,${base64}`;
}

/**
 * A text part (when there is text), then one image part per attachment, in order, then one
 * part naming each attached note.
 */
export function buildContentParts(
  escapedText: string,
  attachments: readonly string[],
  notes: readonly AttachedNote[] = [],
): ContentPart[] {
  const parts: ContentPart[] = [];
  if (escapedText !== '') parts.push({ type: 'text', text: escapedText });
  for (const url of attachments) parts.push({ type: 'image_url', image_url: { url } });
  parts.push(...documentParts(notes));
  return parts;
}

export interface DropReadDeps {
  readFile: (path: string) => Promise<string>;
  onFailure: (path: string, error: unknown) => void;
}

/** Reads the dropped files one after the other; the ones that fail are reported and skipped. */
export async function readDroppedFiles(
  paths: readonly string[],
  deps: DropReadDeps,
): Promise<string[]> {
  const urls: string[] = [];
  for (const path of paths) {
    try {
      urls.push(dataUrlOf(path, await deps.readFile(path)));
    } catch (error) {
      deps.onFailure(path, error);
    }
  }
  return urls;
}
