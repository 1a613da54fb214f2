import type { ViewId } from '../noteTypes';

/** A save is made this long after the last change notification of a burst. */
const SAVE_DELAY_MS = 1000;

export type SendSave = (view_id: ViewId, value: unknown) => unknown;

export interface SaveScheduler {
  /** (Re)starts the document's trailing timer; the save will carry `value`, whole. */
  schedule(view_id: ViewId, value: unknown): void;
  /**
   * Sends every pending save at once (through `send`, or the scheduler's own sender) and waits
   * for them to settle; nothing stays pending afterwards.
   */
  flush(send?: SendSave): Promise<void>;
  /** Drops the document's waiting save, if any (the document is gone). */
  discard(view_id: ViewId): void;
  /** The documents with a save still waiting for its timer. */
  pendingIds(): ViewId[];
}

interface Pending {
  timer: ReturnType<typeof setTimeout>;
  value: unknown;
}

/**
 * One trailing timer per document, independent of the editor that started it: a save still
 * waiting when the user switches documents or closes the tab runs with its own `view_id` and
 * the last value it was given. A failed save is not retried; the next change sends the whole
 * document again.
 */
export function createSaveScheduler(send: SendSave, delayMs = SAVE_DELAY_MS): SaveScheduler {
  // A Map compares keys strictly, as identifiers are compared everywhere else.
  const pending = new Map<ViewId, Pending>();

  const settle = async (sender: SendSave, view_id: ViewId, value: unknown) => {
    try {
      await sender(view_id, value);
    } catch {
      // The request wrapper has shown the failure; the value is still in the tab.
    }
  };

  return {
    schedule(view_id, value) {
      const before = pending.get(view_id);
      if (before) clearTimeout(before.timer);
      const timer = setTimeout(() => {
        pending.delete(view_id);
        void settle(send, view_id, value);
      }, delayMs);
      pending.set(view_id, { timer, value });
    },
    async flush(sender = send) {
      const due = [...pending.entries()];
      pending.clear();
      for (const [, entry] of due) clearTimeout(entry.timer);
      await Promise.all(due.map(([view_id, entry]) => settle(sender, view_id, entry.value)));
    },
    discard(view_id) {
      const entry = pending.get(view_id);
      if (entry) clearTimeout(entry.timer);
      pending.delete(view_id);
    },
    pendingIds() {
      return [...pending.keys()];
    },
  };
}
