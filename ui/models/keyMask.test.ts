import { describe, expect, it } from 'vitest';
import { maskKey } from './keyMask';

describe('maskKey', () => {
  it.each([
    ['a missing key', undefined, '未设置'],
    ['an empty key', '', '未设置'],
    ['one character', 'x', '****'],
    ['eight characters', 'abcdefgh', '****'],
    ['nine characters', 'sk-123456', 'sk-1******3456'],
    ['a long key', 'sk-proj-abcdefghijklmnopqrstuvwxyz', 'sk-p******wxyz'],
  ])('%s', (_, key, shown) => {
    expect(maskKey(key)).toBe(shown);
  });

  it('never shows the middle of a nine-character key', () => {
    const shown = maskKey('ABCDzEFGH');
    expect(shown).toHaveLength(14);
    expect(shown).not.toContain('z');
  });
});
