import { describe, expect, it } from 'vitest';
import { withoutTransient, type DocumentValue } from '../documentFormat';
import { headlessEditor, typeText } from '../testing/headlessEditor';
import {
  cancelComment,
  CommentThreadsPlugin,
  confirmComment,
  deleteThreadComment,
  replyToThread,
  startComment,
} from './commentsPlugin';

const stored = (editor: ReturnType<typeof headlessEditor>) =>
  withoutTransient(editor.children as DocumentValue).map(({ id: _id, ...block }) => block);

/** An editor holding "hello world" with "world" selected. */
function withWorldSelected() {
  const editor = headlessEditor([{ type: 'p', children: [{ text: 'hello world' }] }]);
  editor.tf.select({ anchor: { path: [0, 0], offset: 6 }, focus: { path: [0, 0], offset: 11 } });
  return editor;
}

describe('comments in the stored document', () => {
  it('a draft never reaches the stored value; a confirmed comment stores its two marks', () => {
    const editor = withWorldSelected();
    expect(startComment(editor)).toBe(true);
    expect(editor.getOption(CommentThreadsPlugin, 'composing')).toBe(true);
    expect(stored(editor)).toEqual([{ type: 'p', children: [{ text: 'hello world' }] }]);

    const id = confirmComment(editor, '  check this  ', 1000)!;
    expect(id).toMatch(/^[0-9a-z]{10}$/);
    expect(stored(editor)).toEqual([
      {
        type: 'p',
        children: [{ text: 'hello ' }, { text: 'world', comment: true, [`comment_${id}`]: true }],
      },
    ]);
    const [thread] = editor.getOption(CommentThreadsPlugin, 'threads');
    expect(thread).toMatchObject({ id, resolved: false, comments: [{ text: 'check this' }] });
  });

  it('giving up a draft leaves the text as it was, also over an existing comment', () => {
    const editor = withWorldSelected();
    startComment(editor);
    const first = confirmComment(editor, 'first')!;
    editor.tf.select({ anchor: { path: [0, 0], offset: 0 }, focus: { path: [0, 1], offset: 5 } });
    startComment(editor);
    cancelComment(editor);
    expect(editor.children[0].children).toEqual([
      { text: 'hello ' },
      { text: 'world', comment: true, [`comment_${first}`]: true },
    ]);
    expect(editor.getOption(CommentThreadsPlugin, 'composing')).toBe(false);
  });

  it.each([
    ['an empty comment', '   '],
    ['a comment without draft', 'text'],
  ])('refuses %s', (_name, text) => {
    const editor = withWorldSelected();
    if (text.trim() === '') startComment(editor);
    expect(confirmComment(editor, text)).toBeNull();
    expect(editor.getOption(CommentThreadsPlugin, 'threads')).toEqual([]);
  });

  it('needs selected text to start', () => {
    const editor = headlessEditor([{ type: 'p', children: [{ text: 'abc' }] }]);
    expect(startComment(editor)).toBe(false);
    expect(editor.getOption(CommentThreadsPlugin, 'composing')).toBe(false);
  });

  it('overlapping comments keep both marks; deleting one leaves the other', () => {
    const editor = withWorldSelected();
    startComment(editor);
    const a = confirmComment(editor, 'on world')!;
    editor.tf.select({ anchor: { path: [0, 0], offset: 0 }, focus: { path: [0, 1], offset: 5 } });
    startComment(editor);
    const b = confirmComment(editor, 'on everything')!;
    expect(editor.children[0].children).toEqual([
      { text: 'hello ', comment: true, [`comment_${b}`]: true },
      { text: 'world', comment: true, [`comment_${a}`]: true, [`comment_${b}`]: true },
    ]);
    deleteThreadComment(
      editor,
      b,
      editor.getOption(CommentThreadsPlugin, 'threads')[1].comments[0].id,
    );
    expect(stored(editor)).toEqual([
      {
        type: 'p',
        children: [{ text: 'hello ' }, { text: 'world', comment: true, [`comment_${a}`]: true }],
      },
    ]);
  });

  it('deleting a reply keeps the thread and the marks', () => {
    const editor = withWorldSelected();
    startComment(editor);
    const id = confirmComment(editor, 'root')!;
    replyToThread(editor, id, 'reply');
    const reply = editor.getOption(CommentThreadsPlugin, 'threads')[0].comments[1];
    deleteThreadComment(editor, id, reply.id);
    expect(editor.getOption(CommentThreadsPlugin, 'threads')[0].comments).toHaveLength(1);
    expect(JSON.stringify(editor.children)).toContain(`comment_${id}`);
  });

  it('a comment loaded without its text can still be deleted by its marks', () => {
    const editor = headlessEditor([
      { type: 'p', children: [{ text: 'old', comment: true, comment_abc: true }] },
    ]);
    deleteThreadComment(editor, 'abc', null);
    expect(stored(editor)).toEqual([{ type: 'p', children: [{ text: 'old' }] }]);
  });

  it('Enter at the end of commented text does not carry the comment into the new line', () => {
    const editor = withWorldSelected();
    startComment(editor);
    const id = confirmComment(editor, 'note')!;
    editor.tf.select({ path: [0, 1], offset: 5 });
    editor.tf.insertBreak();
    typeText(editor, 'next');
    expect(stored(editor)).toEqual([
      {
        type: 'p',
        children: [{ text: 'hello ' }, { text: 'world', comment: true, [`comment_${id}`]: true }],
      },
      { type: 'p', children: [{ text: 'next' }] },
    ]);
  });

  it('Enter inside commented text keeps the comment on both halves', () => {
    const editor = withWorldSelected();
    startComment(editor);
    const id = confirmComment(editor, 'note')!;
    editor.tf.select({ path: [0, 1], offset: 2 });
    editor.tf.insertBreak();
    const marks = { comment: true, [`comment_${id}`]: true };
    expect(stored(editor)).toEqual([
      { type: 'p', children: [{ text: 'hello ' }, { text: 'wo', ...marks }] },
      { type: 'p', children: [{ text: 'rld', ...marks }] },
    ]);
  });
});
