import { describe, expect, it } from 'vitest';
import {
  dataUrlMediaType,
  scaledSize,
  shrinkIcon,
  type ImageCanvasFactory,
  type LoadedImage,
} from './iconShrink';

/** Stands in for image decoding and a canvas; each encoding is `sizes[n]` bytes long. */
function fakeFactory(image: LoadedImage, sizes: (quality: number) => number) {
  const drawn: { width: number; height: number }[] = [];
  const encodings: { mediaType: string; quality: number }[] = [];
  const factory: ImageCanvasFactory = {
    loadImage: async () => image,
    draw(_, width, height) {
      drawn.push({ width, height });
      return {
        encode(mediaType, quality) {
          encodings.push({ mediaType, quality });
          // Base64 text whose estimate (length × 3 / 4) is the wanted byte count.
          const length = Math.round((sizes(quality) * 4) / 3);
          return `data:${mediaType};base64,`.padEnd(length, 'A');
        },
      };
    },
  };
  return { factory, drawn, encodings };
}

describe('scaledSize', () => {
  it.each([
    [1000, 500, 128, 64],
    [500, 1000, 64, 128],
    [300, 299, 128, 127],
    [128, 128, 128, 128],
    [100, 40, 100, 40],
    [1290, 1, 128, 1], // a sliver keeps one pixel instead of vanishing
  ])('%i × %i → %i × %i', (w, h, sw, sh) => {
    expect(scaledSize(w, h)).toEqual({ width: sw, height: sh });
  });
});

describe('shrinkIcon', () => {
  it('draws a 1000 × 500 JPEG at 128 × 64 and keeps its media type', async () => {
    const { factory, drawn, encodings } = fakeFactory({ width: 1000, height: 500 }, () => 5000);
    const icon = await shrinkIcon('data:image/jpeg;base64,/9j/AAAA', 100 * 1024, factory);
    expect(drawn).toEqual([{ width: 128, height: 64 }]);
    expect(encodings).toEqual([{ mediaType: 'image/jpeg', quality: 0.9 }]);
    expect(icon.startsWith('data:image/jpeg;base64,')).toBe(true);
  });

  it('lowers the quality by 0.1 until the estimate fits', async () => {
    const { factory, encodings } = fakeFactory({ width: 64, height: 64 }, (q) =>
      q > 0.65 ? 200 * 1024 : 50 * 1024,
    );
    await shrinkIcon('data:image/png;base64,iVBO', 100 * 1024, factory);
    expect(encodings.map((e) => e.quality.toFixed(2))).toEqual(['0.90', '0.80', '0.70', '0.60']);
    expect(encodings.every((e) => e.mediaType === 'image/png')).toBe(true);
  });

  it('stops after ten encodings and keeps the last one whatever its size', async () => {
    const { factory, encodings } = fakeFactory({ width: 2000, height: 2000 }, () => 500 * 1024);
    const icon = await shrinkIcon('data:image/png;base64,iVBO', 100 * 1024, factory);
    expect(encodings).toHaveLength(10);
    const last = encodings[9].quality;
    expect(last).toBeGreaterThan(0);
    expect(last).toBeLessThan(0.01);
    expect(Math.round((icon.length * 3) / 4)).toBeGreaterThan(100 * 1024);
  });
});

it('dataUrlMediaType reads the type before the first ";" or ","', () => {
  expect(dataUrlMediaType('data:image/png;base64,AAAA')).toBe('image/png');
  expect(dataUrlMediaType('data:image/svg+xml,<svg/>')).toBe('image/svg+xml');
  expect(dataUrlMediaType('not a data url')).toBe('');
});
