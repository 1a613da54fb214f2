import { describe, expect, it } from 'vitest';
import { documentHitsOf, hitTitle } from './documentHits';

const hit = (view_id: unknown, score: unknown, name: unknown = '文档') => ({
  score,
  metadata: { view_id, name },
});

describe('document hits of a search reply', () => {
  it.each([
    ['an old service sends none', undefined, []],
    ['not a list', { view_id: 1 }, []],
    [
      'best first, whatever the order sent',
      [hit(1, 0.5, '甲'), hit(2, 0.9, '乙')],
      [
        { view_id: 2, name: '乙', score: 0.9 },
        { view_id: 1, name: '甲', score: 0.5 },
      ],
    ],
    ['0.2 and below are noise', [hit(1, 0.2), hit(2, 0.05)], []],
    ['each document once', [hit(3, 0.8), hit(3, 0.7)], [{ view_id: 3, name: '文档', score: 0.8 }]],
    [
      'entries naming no document are skipped',
      [null, 'x', { score: 0.9 }, hit('abc', 0.9), hit(0, 0.9), hit(1.5, 0.9), hit(4, 'high')],
      [],
    ],
    ['an id sent as text', [hit('7', 0.6)], [{ view_id: 7, name: '文档', score: 0.6 }]],
    ['a name that is not text', [hit(5, 0.6, 42)], [{ view_id: 5, name: '', score: 0.6 }]],
  ])('%s', (_case, list, expected) => {
    expect(documentHitsOf(list)).toEqual(expected);
  });

  it('titles an unnamed document by its id', () => {
    expect(hitTitle({ view_id: 9, name: '', score: 1 })).toBe('页面 9');
    expect(hitTitle({ view_id: 9, name: '周报', score: 1 })).toBe('周报');
  });
});
