import { describe, expect, it } from 'vitest';
import {
  addReply,
  deleteComment,
  editComment,
  newCommentId,
  setResolved,
  startThread,
} from './threads';
import { timeAgo } from './timeAgo';

describe('comment threads', () => {
  const base = addReply(startThread([], 't1', 'root', 100), 't1', 'first reply', 200);

  it('keep the root and its replies in order, by the built-in author', () => {
    expect(base[0].comments.map((c) => [c.text, c.authorId, c.createdAt])).toEqual([
      ['root', '1', 100],
      ['first reply', '1', 200],
    ]);
  });

  it('edit one comment and mark it edited', () => {
    const [root, reply] = base[0].comments;
    const edited = editComment(base, 't1', reply.id, 'changed', 300)[0].comments;
    expect(edited[0]).toBe(root);
    expect(edited[1]).toMatchObject({ text: 'changed', editedAt: 300, createdAt: 200 });
  });

  it('delete a reply alone, or the whole thread with its root', () => {
    const [root, reply] = base[0].comments;
    expect(deleteComment(base, 't1', reply.id)).toMatchObject({ removed: false });
    expect(deleteComment(base, 't1', reply.id).threads[0].comments).toEqual([root]);
    expect(deleteComment(base, 't1', root.id)).toEqual({ threads: [], removed: true });
    expect(deleteComment(base, 'nope', root.id)).toEqual({ threads: base, removed: false });
  });

  it('resolve and re-open', () => {
    expect(setResolved(base, 't1', true)[0].resolved).toBe(true);
    expect(setResolved(setResolved(base, 't1', true), 't1', false)[0].resolved).toBe(false);
  });

  it('new ids skip taken ones', () => {
    const draws = [0.1, 0.1, 0.2, 0.2];
    const taken = (0.1).toString(36).slice(2) + (0.1).toString(36).slice(2);
    const id = newCommentId(
      (c) => c === taken.slice(0, 10),
      () => draws.shift() ?? 0.3,
    );
    expect(id).not.toBe(taken.slice(0, 10));
    expect(id).toMatch(/^[0-9a-z]{10}$/);
  });
});

describe('how long ago', () => {
  const MIN = 60_000;
  it.each([
    [0, 'less than a minute ago'],
    [59_999, 'less than a minute ago'],
    [MIN, '1 minute ago'],
    [5 * MIN + 30_000, '5 minutes ago'],
    [60 * MIN, 'about 1 hour ago'],
    [3 * 60 * MIN, 'about 3 hours ago'],
    [24 * 60 * MIN, '1 day ago'],
    [45 * 24 * 60 * MIN, '1 month ago'],
    [800 * 24 * 60 * MIN, 'about 2 years ago'],
    [-5000, 'less than a minute ago'],
  ])('%i ms gives "%s"', (elapsed, words) => {
    expect(timeAgo(1_000_000_000, 1_000_000_000 + elapsed)).toBe(words);
  });
});
