import type { Path } from 'platejs';

/** The suggestion drawn after a block: a continuation to take, or a notice why there is none. */
export interface ShownSuggestion {
  /** The block it continues: its id when it has one, and its place. */
  blockId?: string;
  path: Path;
  text: string;
  /** A failure notice: shown in the same place, never put into the document. */
  notice: boolean;
}

export const SUGGESTION_DELAY_MS = 500;
