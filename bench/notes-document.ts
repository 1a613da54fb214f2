// A large stored document for the notes benchmark: headings, paragraphs, lists and images
// (real PNG pictures of noise as data URLs, which do not compress), in the stored format.
import { crc32, deflateSync } from 'node:zlib';

function chunk(type: string, data: Buffer): Buffer {
  const length = Buffer.alloc(4);
  length.writeUInt32BE(data.length);
  const body = Buffer.concat([Buffer.from(type, 'ascii'), data]);
  const crc = Buffer.alloc(4);
  crc.writeUInt32BE(crc32(body));
  return Buffer.concat([length, body, crc]);
}

/** A `size`×`size` RGB picture of pseudo-random noise, seeded so every run stores the same. */
export function noisePng(size: number, seed: number): Buffer {
  let state = seed >>> 0 || 1;
  const rows: Buffer[] = [];
  for (let y = 0; y < size; y++) {
    const row = Buffer.alloc(1 + size * 3);
    for (let i = 1; i < row.length; i++) {
      state ^= state << 13;
      state ^= state >>> 17;
      state ^= state << 5;
      row[i] = state & 0xff;
    }
    rows.push(row);
  }
  const header = Buffer.alloc(13);
  header.writeUInt32BE(size, 0);
  header.writeUInt32BE(size, 4);
  header[8] = 8; // bits per channel
  header[9] = 2; // RGB
  return Buffer.concat([
    Buffer.from([0x89, 0x50, 0x4e, 0x47, 0x0d, 0x0a, 0x1a, 0x0a]),
    chunk('IHDR', header),
    chunk('IDAT', deflateSync(Buffer.concat(rows))),
    chunk('IEND', Buffer.alloc(0)),
  ]);
}

const id = (n: number) => n.toString(36).padStart(5, '0');
const text = (n: number) =>
  `第 ${n} 段：这一段文字用来填满文档，让编辑器有真实的排版工作可做。Plain words as well, ${n}.`;

/** `blocks` top-level blocks, every `imageEvery`th an image of about `imageBytes`. */
export function largeDocument(blocks: number, imageEvery: number, imageBytes: number): unknown[] {
  // Three bytes of noise per pixel, a third more as base64.
  const side = Math.round(Math.sqrt(imageBytes / 4));
  const value: unknown[] = [];
  for (let n = 0; n < blocks; n++) {
    if (n % imageEvery === imageEvery - 1) {
      const url = `data:image/png;base64,${noisePng(side, n + 1).toString('base64')}`;
      value.push({ type: 'img', id: id(n), url, width: 320, children: [{ text: '' }] });
    } else if (n % 50 === 0) {
      value.push({ type: 'h2', id: id(n), children: [{ text: `第 ${n / 50 + 1} 节` }] });
    } else if (n % 7 === 3) {
      value.push({
        type: 'p',
        id: id(n),
        indent: 1,
        listStyleType: 'disc',
        children: [{ text: text(n) }],
      });
    } else {
      value.push({
        type: 'p',
        id: id(n),
        children: [{ text: text(n).slice(0, 20) }, { text: text(n).slice(20), bold: true }],
      });
    }
  }
  return value;
}
