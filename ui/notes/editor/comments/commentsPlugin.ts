import {
  BaseCommentPlugin,
  getCommentKey,
  getDraftCommentKey,
  isCommentKey,
} from '@platejs/comment';
import { KEYS, TextApi, type SlateEditor, type TText } from 'platejs';
import { createPlatePlugin } from 'platejs/react';
import {
  addReply,
  cleanCommentText,
  deleteComment,
  editComment,
  newCommentId,
  setResolved,
  startThread,
  type Thread,
} from './threads';

/**
 * The state of the comments of one editor instance: the threads (in memory only), whether a new
 * comment is being written on the text marked as draft, and which thread was last confirmed so
 * its pop-up stays open.
 */
export const CommentThreadsPlugin = createPlatePlugin({
  key: 'commentThreads',
  options: {
    threads: [] as Thread[],
    composing: false,
    /** A thread kept shown until the cursor is placed elsewhere. */
    pinnedId: null as string | null,
  },
  shortcuts: {
    startComment: {
      keys: 'mod+shift+m',
      handler: ({ editor }) => {
        startComment(editor);
      },
    },
  },
});

const DRAFT = getDraftCommentKey();
const isDraft = (n: unknown) => TextApi.isText(n) && !!(n as Record<string, unknown>)[DRAFT];
/** The ids of the comments a text belongs to (the draft is none). */
export const commentIds = (leaf: Record<string, unknown>) =>
  Object.keys(leaf)
    .filter((k) => isCommentKey(k) && k !== DRAFT && leaf[k])
    .map((k) => k.slice(KEYS.comment.length + 1));

const threadsOf = (editor: SlateEditor) => editor.getOption(CommentThreadsPlugin, 'threads');
const setThreads = (editor: SlateEditor, threads: Thread[]) =>
  editor.setOption(CommentThreadsPlugin, 'threads', threads);

/** Removes the draft marks, and the comment flag of text that carries no other comment. */
function clearDraft(editor: SlateEditor) {
  const drafts = [...editor.api.nodes<TText>({ at: [], match: isDraft })];
  editor.tf.withoutNormalizing(() => {
    for (const [node, path] of drafts) {
      const keys = commentIds(node).length > 0 ? [DRAFT] : [DRAFT, KEYS.comment];
      editor.tf.unsetNodes(keys, { at: path });
    }
  });
}

/**
 * Ctrl+Shift+M or the toolbar's comment button: marks the selected text as a draft comment and
 * opens the pop-up to write it. Does nothing without selected text.
 */
export function startComment(editor: SlateEditor): boolean {
  if (!editor.selection || editor.api.isCollapsed() || editor.api.string(editor.selection) === '') {
    return false;
  }
  clearDraft(editor);
  editor.tf.setNodes(
    { [DRAFT]: true, [KEYS.comment]: true },
    { match: TextApi.isText, split: true },
  );
  editor.setOption(CommentThreadsPlugin, 'composing', true);
  editor.setOption(CommentThreadsPlugin, 'pinnedId', null);
  return true;
}

/** Gives up the comment being written: its draft marks go, the text stays as it was. */
export function cancelComment(editor: SlateEditor) {
  clearDraft(editor);
  editor.setOption(CommentThreadsPlugin, 'composing', false);
}

/**
 * Confirms the comment being written: the draft text gets the new comment's own mark and the
 * thread is kept. Returns the new id, or null when the text is empty or the draft is gone.
 */
export function confirmComment(editor: SlateEditor, text: string, now = Date.now()): string | null {
  const clean = cleanCommentText(text);
  const drafts = [...editor.api.nodes<TText>({ at: [], match: isDraft })];
  if (!clean || drafts.length === 0) return null;
  const threads = threadsOf(editor);
  const id = newCommentId(
    (candidate) =>
      threads.some((t) => t.id === candidate) ||
      editor.getApi(BaseCommentPlugin).comment.has({ id: candidate }),
  );
  editor.tf.withoutNormalizing(() => {
    for (const [, path] of drafts) {
      editor.tf.setNodes({ [getCommentKey(id)]: true, [KEYS.comment]: true }, { at: path });
      editor.tf.unsetNodes(DRAFT, { at: path });
    }
  });
  setThreads(editor, startThread(threads, id, clean, now));
  editor.setOption(CommentThreadsPlugin, 'composing', false);
  editor.setOption(CommentThreadsPlugin, 'pinnedId', id);
  return id;
}

export function replyToThread(editor: SlateEditor, id: string, text: string, now = Date.now()) {
  const clean = cleanCommentText(text);
  if (!clean) return false;
  setThreads(editor, addReply(threadsOf(editor), id, clean, now));
  return true;
}

export function editThreadComment(
  editor: SlateEditor,
  id: string,
  commentId: string,
  text: string,
  now = Date.now(),
) {
  const clean = cleanCommentText(text);
  if (!clean) return false;
  setThreads(editor, editComment(threadsOf(editor), id, commentId, clean, now));
  return true;
}

export function resolveThread(editor: SlateEditor, id: string, resolved: boolean) {
  setThreads(editor, setResolved(threadsOf(editor), id, resolved));
}

/** Takes every mark of comment `id` off the text (the comment flag too where no other is left). */
function removeCommentMarks(editor: SlateEditor, id: string) {
  editor.getTransforms(BaseCommentPlugin).comment.unsetMark({ id });
}

/**
 * Deletes one comment; deleting a thread's first comment deletes the thread and takes its marks
 * off the text. A thread whose text is no longer known (the document was opened again) is
 * deleted by its marks alone.
 */
export function deleteThreadComment(editor: SlateEditor, id: string, commentId: string | null) {
  const { threads, removed } = commentId
    ? deleteComment(threadsOf(editor), id, commentId)
    : { threads: threadsOf(editor), removed: true };
  setThreads(editor, threads);
  if (removed) {
    removeCommentMarks(editor, id);
    editor.setOption(CommentThreadsPlugin, 'pinnedId', null);
  }
}

/**
 * Enter at the end of commented text starts the new line without the comment: the split leaves
 * an empty text there that would otherwise carry the marks on.
 */
export const CommentBreakPlugin = createPlatePlugin({ key: 'commentBreak' }).overrideEditor(
  ({ editor, tf: { insertBreak } }) => ({
    transforms: {
      insertBreak() {
        insertBreak();
        const point = editor.selection?.anchor;
        if (!point || !editor.api.isCollapsed()) return;
        const leaf = editor.api.node<TText>(point.path);
        if (!leaf || !TextApi.isText(leaf[0]) || leaf[0].text !== '') return;
        const keys = Object.keys(leaf[0]).filter((k) => k === KEYS.comment || isCommentKey(k));
        if (keys.length > 0) editor.tf.unsetNodes(keys, { at: point.path });
      },
    },
  }),
);
