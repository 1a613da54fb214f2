import { CommentPlugin, useCommentId } from '@platejs/comment/react';
import { getDraftCommentKey, isCommentKey } from '@platejs/comment';
import { KEYS } from 'platejs';
import { PlateLeaf, type PlateLeafProps, usePluginOption } from 'platejs/react';
import { CommentThreadsPlugin } from './commentsPlugin';

const DRAFT = getDraftCommentKey();

/** The ids of the comments a text belongs to (the draft is none). */
export const leafCommentIds = (leaf: Record<string, unknown>) =>
  Object.keys(leaf)
    .filter((k) => isCommentKey(k) && k !== DRAFT && leaf[k])
    .map((k) => k.slice(KEYS.comment.length + 1));

/** Commented text: shaded while any of its comments is open, stronger for the active one. */
function CommentLeaf(props: PlateLeafProps) {
  const leaf = props.leaf as Record<string, unknown>;
  const ids = leafCommentIds(leaf);
  const threads = usePluginOption(CommentThreadsPlugin, 'threads');
  const pinned = usePluginOption(CommentThreadsPlugin, 'pinnedId');
  const cursorId = useCommentId();
  const active = cursorId ?? pinned;
  const draft = !!leaf[DRAFT];
  // Text whose every known comment is resolved is no longer shaded.
  const open = ids.some((id) => !threads.find((t) => t.id === id)?.resolved);
  return (
    <PlateLeaf
      {...props}
      className={draft || open ? 'nb-comment' : undefined}
      attributes={{
        ...props.attributes,
        'data-comment-ids': ids.join(' '),
        'data-comment-draft': draft ? 'true' : undefined,
        'data-active': draft || (active && ids.includes(active)) ? 'true' : undefined,
      }}
    >
      {props.children}
    </PlateLeaf>
  );
}

/** Comment marks on text, drawn by `CommentLeaf`. */
export const CommentMarkPlugin = CommentPlugin.withComponent(CommentLeaf);
