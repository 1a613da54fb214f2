/**
 * The comments of one editor instance. Only the marks on the text are part of the document; the
 * comments' texts live here, in memory, for as long as the editor lives.
 */

export interface CommentAuthor {
  id: string;
  name: string;
}

/** The single built-in author of every comment. */
export const COMMENT_AUTHOR: CommentAuthor = { id: '1', name: 'You' };

export interface CommentEntry {
  id: string;
  authorId: string;
  text: string;
  createdAt: number;
  editedAt?: number;
}

/** A comment on a piece of text (`id` is the one in the text's `comment_<id>` mark) and its replies. */
export interface Thread {
  id: string;
  comments: CommentEntry[];
  resolved: boolean;
}

/** A new comment identifier: ten base-36 characters, unlike any thread already known. */
export function newCommentId(taken: (id: string) => boolean, random: () => number = Math.random) {
  for (;;) {
    let id = '';
    while (id.length < 10) id += random().toString(36).slice(2);
    id = id.slice(0, 10);
    if (!taken(id)) return id;
  }
}

/** Comment text as it is kept: trimmed; null when nothing is left. */
export const cleanCommentText = (text: string) => {
  const trimmed = text.trim();
  return trimmed === '' ? null : trimmed;
};

const entry = (id: string, text: string, now: number): CommentEntry => ({
  id,
  authorId: COMMENT_AUTHOR.id,
  text,
  createdAt: now,
});

export function startThread(threads: Thread[], id: string, text: string, now: number): Thread[] {
  return [...threads, { id, comments: [entry(`${id}-0`, text, now)], resolved: false }];
}

const update = (threads: Thread[], id: string, change: (t: Thread) => Thread) =>
  threads.map((t) => (t.id === id ? change(t) : t));

export function addReply(threads: Thread[], id: string, text: string, now: number): Thread[] {
  return update(threads, id, (t) => ({
    ...t,
    comments: [...t.comments, entry(`${id}-${now}-${t.comments.length}`, text, now)],
  }));
}

export function editComment(
  threads: Thread[],
  id: string,
  commentId: string,
  text: string,
  now: number,
): Thread[] {
  return update(threads, id, (t) => ({
    ...t,
    comments: t.comments.map((c) => (c.id === commentId ? { ...c, text, editedAt: now } : c)),
  }));
}

/**
 * Removes one comment. Deleting the first comment of a thread deletes the whole thread (its
 * replies answer it); `removed` says so, so the caller takes the marks off the text too.
 */
export function deleteComment(
  threads: Thread[],
  id: string,
  commentId: string,
): { threads: Thread[]; removed: boolean } {
  const thread = threads.find((t) => t.id === id);
  if (!thread) return { threads, removed: false };
  if (thread.comments[0]?.id === commentId) {
    return { threads: threads.filter((t) => t.id !== id), removed: true };
  }
  return {
    threads: update(threads, id, (t) => ({
      ...t,
      comments: t.comments.filter((c) => c.id !== commentId),
    })),
    removed: false,
  };
}

export function setResolved(threads: Thread[], id: string, resolved: boolean): Thread[] {
  return update(threads, id, (t) => ({ ...t, resolved }));
}
