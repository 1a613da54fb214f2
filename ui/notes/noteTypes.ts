// The shapes the notes store shares with its operations and calls.

export type ViewId = string | number;

/** A notes page entry as the service sends it; every field is kept. */
export interface PageEntry {
  view_id: ViewId;
  name: string;
  is_favorite?: number;
  [field: string]: unknown;
}

/** What opening a document yields: the stored content exactly as sent, and the name. */
export interface LoadedDocument {
  view_id: ViewId;
  content: unknown;
  name: string;
}
