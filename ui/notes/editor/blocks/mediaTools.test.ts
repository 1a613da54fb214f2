import { describe, expect, it } from 'vitest';
import { editedAddress } from './mediaAddress';
import { resizedWidth, widthLimits, type MediaKind } from './mediaSize';

describe('resizing media by its side handles', () => {
  const page = { min: 92, max: 700 };
  it.each<[string, number, number, 'left' | 'right', 'left' | 'center' | 'right', number]>([
    ['right handle of a left-aligned image follows the pointer', 300, 40, 'right', 'left', 340],
    ['left handle counts leftwards', 300, -40, 'left', 'right', 340],
    ['a centred block grows on both sides', 300, 40, 'right', 'center', 380],
    ['a centred block shrinks on both sides from the left', 300, 25, 'left', 'center', 250],
    ['never narrower than the minimum', 300, -400, 'right', 'left', 92],
    ['never wider than the page', 600, 500, 'right', 'center', 700],
    ['whole pixels', 300, 10.4, 'right', 'left', 310],
  ])('%s', (_name, initial, delta, side, align, expected) => {
    expect(resizedWidth({ initial, delta, side, align, limits: page })).toBe(expected);
  });

  it.each<[MediaKind, number, { min: number; max: number }]>([
    ['image', 800, { min: 92, max: 800 }],
    ['video', 800, { min: 100, max: 800 }],
    ['post', 800, { min: 300, max: 550 }],
    ['post', 400, { min: 300, max: 400 }],
    ['post', 200, { min: 200, max: 200 }],
    ['video', 80.7, { min: 80, max: 80 }],
  ])('limits of a %s on a %s px page', (kind, pageWidth, limits) => {
    expect(widthLimits(kind, pageWidth)).toEqual(limits);
  });
});

describe('the address typed into "Edit link"', () => {
  it.each<['img' | 'media_embed', string, string | null]>([
    ['img', ' https://a.org/p.png ', 'https://a.org/p.png'],
    ['img', 'data:image/png;base64,AAAA', 'data:image/png;base64,AAAA'],
    ['img', 'javascript:alert(1)', null],
    ['img', 'data:text/html,<b>x</b>', null],
    ['img', 'https://', null],
    ['img', '', null],
    ['media_embed', 'https://youtu.be/dQw4w9WgXcQ', 'https://youtu.be/dQw4w9WgXcQ'],
    [
      'media_embed',
      '<iframe width="560" src="https://www.youtube.com/embed/dQw4w9WgXcQ" allowfullscreen></iframe>',
      'https://www.youtube.com/embed/dQw4w9WgXcQ',
    ],
    ['media_embed', '<iframe src="javascript:alert(1)"></iframe>', null],
    ['media_embed', '<iframe></iframe>', null],
    ['media_embed', 'ftp://a.org/v', null],
    ['media_embed', 'not an address', null],
  ])('%s %j stores %j', (kind, input, expected) => {
    expect(editedAddress(kind, input)).toBe(expected);
  });
});
