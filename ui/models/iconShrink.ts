// Provider icons are kept small inside the record: at most 128 px a side, re-encoded at falling
// quality until the estimated size fits.

const ICON_MAX_SIDE = 128;
const ICON_SIZE_LIMIT = 100 * 1024;

/** A decoded image as far as shrinking needs it. */
export interface LoadedImage {
  width: number;
  height: number;
}

/** A canvas the image has been drawn on, able to encode itself. */
interface DrawnCanvas {
  encode(mediaType: string, quality: number): string;
}

/** Image decoding and canvas drawing; injected so the arithmetic runs without a browser. */
export interface ImageCanvasFactory<I extends LoadedImage = LoadedImage> {
  loadImage(dataUrl: string): Promise<I>;
  draw(image: I, width: number, height: number): DrawnCanvas;
}

/**
 * Neither side above `max`, aspect kept; the shorter side is cut to a whole pixel, but never to
 * nothing: a zero-sized canvas encodes as "data:," and the icon would be lost.
 */
export function scaledSize(width: number, height: number, max = ICON_MAX_SIDE) {
  if (width <= max && height <= max) return { width, height };
  const shorter = (side: number, longer: number) => Math.max(1, Math.floor((side * max) / longer));
  if (width >= height) return { width: max, height: shorter(height, width) };
  return { width: shorter(width, height), height: max };
}

/** The media type named in a data URL ("image/png" from "data:image/png;base64,..."). */
export function dataUrlMediaType(dataUrl: string): string {
  const match = /^data:([^;,]+)/.exec(dataUrl);
  return match ? match[1] : '';
}

/** Bytes a base64 data URL of this length stands for, roughly. */
function estimatedBytes(dataUrl: string): number {
  return Math.round((dataUrl.length * 3) / 4);
}

const browserFactory: ImageCanvasFactory<HTMLImageElement> = {
  loadImage(dataUrl) {
    return new Promise((resolve, reject) => {
      const image = new Image();
      image.onload = () => resolve(image);
      image.onerror = () => reject(new Error('图片无法读取'));
      image.src = dataUrl;
    });
  },
  draw(image, width, height) {
    const canvas = document.createElement('canvas');
    canvas.width = width;
    canvas.height = height;
    const context = canvas.getContext('2d');
    if (!context) throw new Error('canvas unavailable');
    context.drawImage(image, 0, 0, width, height);
    return { encode: (mediaType, quality) => canvas.toDataURL(mediaType, quality) };
  },
};

/**
 * Scales a raster icon into 128 × 128 and encodes it in its own media type at quality 0.9,
 * then 0.8 and so on while the estimate exceeds `limit`; the last encoding is kept whatever
 * its size. The steps are plain float subtraction, so after ~0.1 comes one try just above 0.
 */
export async function shrinkIcon<I extends LoadedImage>(
  dataUrl: string,
  limit = ICON_SIZE_LIMIT,
  factory: ImageCanvasFactory<I> = browserFactory as unknown as ImageCanvasFactory<I>,
): Promise<string> {
  const image = await factory.loadImage(dataUrl);
  const { width, height } = scaledSize(image.width, image.height);
  const canvas = factory.draw(image, width, height);
  const mediaType = dataUrlMediaType(dataUrl);
  let quality = 0.9;
  let encoded = canvas.encode(mediaType, quality);
  while (estimatedBytes(encoded) > limit && quality > 0.1) {
    quality -= 0.1;
    encoded = canvas.encode(mediaType, quality);
  }
  return encoded;
}
