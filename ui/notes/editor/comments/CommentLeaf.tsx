import { CommentPlugin, useCommentId } from '@platejs/comment/react';
import { getDraftCommentKey } from '@platejs/comment';
import { PlateLeaf, type PlateLeafProps, usePluginOption } from 'platejs/react';
import { commentIds, CommentThreadsPlugin } from './commentsPlugin';

const DRAFT = getDraftCommentKey();

/** Commented text: shaded while any of its comments is open, stronger for the active one. */
function CommentLeaf(props: PlateLeafProps) {
  const leaf = props.leaf as Record<string, unknown>;
  const ids = commentIds(leaf);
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
