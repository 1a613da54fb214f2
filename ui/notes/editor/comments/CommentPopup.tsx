import { useCommentId } from '@platejs/comment/react';
import { useEffect, useRef, useState, type KeyboardEvent } from 'react';
import { useEditorRef, useEditorSelector, usePluginOption, useReadOnly } from 'platejs/react';
import { Popup } from '../menus/Popup';
import type { Box } from '../menus/placement';
import {
  cancelComment,
  CommentThreadsPlugin,
  confirmComment,
  deleteThreadComment,
  editThreadComment,
  replyToThread,
  resolveThread,
} from './commentsPlugin';
import { COMMENT_AUTHOR, type CommentEntry, type Thread } from './threads';
import { timeAgo } from './timeAgo';

const ORDER = ['bottom-start', 'top-start', 'bottom-end', 'top-end'] as const;

/** The screen box of the first piece of text matching `selector` inside the editor. */
function textBox(root: HTMLElement | null, selector: string): Box | null {
  const node = root?.querySelector(selector);
  if (!node) return null;
  const r = node.getBoundingClientRect();
  return { left: r.left, top: r.top, width: r.width, height: r.height };
}

/** A one-line field with a confirming button; Enter confirms and Escape gives up. */
function CommentField({
  placeholder,
  button,
  initial = '',
  autoFocus,
  onSubmit,
  onCancel,
}: {
  placeholder: string;
  button: string;
  initial?: string;
  autoFocus?: boolean;
  onSubmit: (text: string) => boolean | void;
  onCancel?: () => void;
}) {
  const [text, setText] = useState(initial);
  const submit = () => {
    if (text.trim() === '') return;
    if (onSubmit(text) !== false) setText('');
  };
  const onKeyDown = (e: KeyboardEvent) => {
    if (e.key === 'Enter' && !e.nativeEvent.isComposing) {
      e.preventDefault();
      submit();
    } else if (e.key === 'Escape') {
      e.preventDefault();
      onCancel?.();
    }
  };
  return (
    <div className="nb-comment-field">
      <input
        type="text"
        value={text}
        placeholder={placeholder}
        autoFocus={autoFocus}
        onChange={(e) => setText(e.target.value)}
        onKeyDown={onKeyDown}
      />
      {onCancel && button === 'Save' && (
        <button type="button" className="nb-bar-button" onClick={onCancel}>
          Cancel
        </button>
      )}
      <button
        type="button"
        className="nb-comment-submit"
        disabled={text.trim() === ''}
        onClick={submit}
      >
        {button}
      </button>
    </div>
  );
}

function CommentItem({
  thread,
  comment,
  first,
}: {
  thread: Thread;
  comment: CommentEntry;
  first: boolean;
}) {
  const editor = useEditorRef();
  const [menu, setMenu] = useState(false);
  const [editing, setEditing] = useState(false);
  const mine = comment.authorId === COMMENT_AUTHOR.id;
  return (
    <div className="nb-comment-item" data-testid="comment-item">
      <div className="nb-comment-head">
        <span className="nb-comment-avatar" aria-hidden>
          {COMMENT_AUTHOR.name.charAt(0)}
        </span>
        <span className="nb-comment-author">{COMMENT_AUTHOR.name}</span>
        <span className="nb-comment-time">{timeAgo(comment.createdAt, Date.now())}</span>
        <span className="nb-comment-tools">
          {first && mine && (
            <button
              type="button"
              className="nb-bar-button"
              title={thread.resolved ? 'Re-open' : 'Resolve'}
              aria-pressed={thread.resolved}
              onClick={() => resolveThread(editor, thread.id, !thread.resolved)}
            >
              ✓
            </button>
          )}
          {mine && (
            <button
              type="button"
              className="nb-bar-button"
              title="More"
              aria-expanded={menu}
              onClick={() => setMenu((m) => !m)}
            >
              ⋯
            </button>
          )}
        </span>
      </div>
      {menu && (
        <div className="nb-menu nb-comment-menu" role="menu">
          <div
            role="menuitem"
            className="nb-menu-row"
            onClick={() => {
              setMenu(false);
              setEditing(true);
            }}
          >
            Edit comment
          </div>
          <div
            role="menuitem"
            className="nb-menu-row"
            onClick={() => {
              setMenu(false);
              deleteThreadComment(editor, thread.id, comment.id);
            }}
          >
            Delete comment
          </div>
        </div>
      )}
      {editing ? (
        <CommentField
          placeholder="Edit comment..."
          button="Save"
          initial={comment.text}
          autoFocus
          onSubmit={(text) => {
            editThreadComment(editor, thread.id, comment.id, text);
            setEditing(false);
          }}
          onCancel={() => setEditing(false)}
        />
      ) : (
        <div className="nb-comment-text">{comment.text}</div>
      )}
    </div>
  );
}

/**
 * The comment pop-up beside commented text: the field for a new comment while one is being
 * written, else the thread of the active comment with its replies and the reply field.
 */
export function CommentPopup() {
  const editor = useEditorRef();
  const readOnly = useReadOnly();
  const composing = usePluginOption(CommentThreadsPlugin, 'composing');
  const threads = usePluginOption(CommentThreadsPlugin, 'threads');
  const pinnedId = usePluginOption(CommentThreadsPlugin, 'pinnedId');
  const cursorId = useCommentId();
  const selectionKey = useEditorSelector((e) => JSON.stringify(e.selection), []);
  const valueVersion = useEditorSelector((e) => e.children, []);
  const box = useRef<HTMLDivElement>(null);

  // A pinned thread (just written) stays shown until the cursor moves.
  const pinnedAt = useRef<string | null>(null);
  useEffect(() => {
    if (!pinnedId) pinnedAt.current = null;
    else if (pinnedAt.current === null) pinnedAt.current = selectionKey;
    else if (pinnedAt.current !== selectionKey) {
      editor.setOption(CommentThreadsPlugin, 'pinnedId', null);
    }
  }, [editor, pinnedId, selectionKey]);

  // A click outside the pop-up while writing a new comment gives it up.
  useEffect(() => {
    if (!composing) return;
    const onDown = (e: MouseEvent) => {
      if (box.current && e.target instanceof Node && box.current.contains(e.target)) return;
      cancelComment(editor);
    };
    document.addEventListener('mousedown', onDown, true);
    return () => document.removeEventListener('mousedown', onDown, true);
  }, [composing, editor]);

  const activeId = composing ? null : (cursorId ?? pinnedId);
  const [anchor, setAnchor] = useState<Box | null>(null);
  useEffect(() => {
    const root = editor.api.toDOMNode(editor) ?? null;
    if (composing) setAnchor(textBox(root, '[data-comment-draft]'));
    else if (activeId) setAnchor(textBox(root, `[data-comment-ids~="${CSS.escape(activeId)}"]`));
    else setAnchor(null);
  }, [editor, composing, activeId, selectionKey, valueVersion]);

  if (readOnly || !anchor || (!composing && !activeId)) return null;
  const thread = activeId ? threads.find((t) => t.id === activeId) : undefined;
  return (
    <Popup anchor={anchor} order={[...ORDER]} gap={8}>
      <div ref={box} className="nb-menu nb-comment-popup" data-testid="comment-popup">
        {composing ? (
          <CommentField
            placeholder="Add a comment..."
            button="Comment"
            autoFocus
            onSubmit={(text) => {
              confirmComment(editor, text);
            }}
            onCancel={() => {
              cancelComment(editor);
              editor.tf.focus();
            }}
          />
        ) : thread ? (
          <>
            {thread.resolved && <div className="nb-comment-resolved">Resolved</div>}
            {thread.comments.map((c, i) => (
              <CommentItem key={c.id} thread={thread} comment={c} first={i === 0} />
            ))}
            <CommentField
              key={thread.id}
              placeholder="Reply..."
              button="Comment"
              onSubmit={(text) => replyToThread(editor, thread.id, text)}
              onCancel={() => editor.tf.focus()}
            />
          </>
        ) : (
          <div className="nb-comment-item">
            <div className="nb-comment-text nb-comment-lost">
              The text of this comment was not kept after the document was closed.
            </div>
            <button
              type="button"
              className="nb-bar-button"
              onClick={() => deleteThreadComment(editor, activeId!, null)}
            >
              Delete comment
            </button>
          </div>
        )}
      </div>
    </Popup>
  );
}
