// Whether the page draws its Chinese text with real glyphs. Each Chinese character of the
// visible text is drawn on a canvas in its element's own font, beside a code point that no font
// maps: when no installed font has the character, the engine draws the same missing-glyph box
// for both, pixel for pixel.
import { mkdtempSync, writeFileSync } from 'node:fs';
import { tmpdir } from 'node:os';
import { join } from 'node:path';
import type { Session } from '../webdriver';

export interface GlyphSample {
  /** The element's text, shortened. */
  text: string;
  /** The font the element asks for (style, weight and family). */
  font: string;
  /** Its Chinese characters that came out as the missing-glyph box. */
  boxes: string[];
  /** How many of its Chinese characters were drawn. */
  checked: number;
}

// Runs in the page: up to `limit` visible elements whose own text holds Chinese characters.
const CHECK_SCRIPT = `
  const limit = arguments[0];
  // U+0378 is unassigned, so every font lacks it and the engine draws its missing-glyph box.
  const NO_GLYPH = '\\u0378';
  const size = 40;
  const canvas = document.createElement('canvas');
  canvas.width = canvas.height = size * 2;
  const context = canvas.getContext('2d', { willReadFrequently: true });
  const draw = (font, text) => {
    context.clearRect(0, 0, canvas.width, canvas.height);
    context.font = font;
    context.fillStyle = '#000';
    context.textBaseline = 'middle';
    context.fillText(text, size / 2, size);
    return Array.from(context.getImageData(0, 0, canvas.width, canvas.height).data).join(',');
  };
  const samples = [];
  const walker = document.createTreeWalker(document.body, NodeFilter.SHOW_TEXT);
  while (samples.length < limit && walker.nextNode()) {
    const node = walker.currentNode;
    const chars = [...new Set(node.data.match(/[\\u4e00-\\u9fff]/g) ?? [])];
    const element = node.parentElement;
    if (chars.length === 0 || !element || element.getClientRects().length === 0) continue;
    const style = getComputedStyle(element);
    if (style.visibility === 'hidden') continue;
    const font = style.fontStyle + ' ' + style.fontWeight + ' ' + size + 'px ' + style.fontFamily;
    const box = draw(font, NO_GLYPH);
    const boxes = chars.filter((c) => draw(font, c) === box);
    samples.push({ text: node.data.trim().slice(0, 24), font, boxes, checked: chars.length });
  }
  return samples;`;

export function chineseGlyphs(session: Session, limit = 6): Promise<GlyphSample[]> {
  return session.execute<GlyphSample[]>(CHECK_SCRIPT, limit);
}

/**
 * A fontconfig set-up that sees only the DejaVu fonts (Latin, Greek, Cyrillic; no Chinese), as
 * on a machine without a CJK font. Returns the FONTCONFIG_FILE to set.
 */
export function latinOnlyFontConfig(): string {
  const dir = mkdtempSync(join(tmpdir(), 'tessaro-fonts-'));
  const file = join(dir, 'fonts.conf');
  writeFileSync(
    file,
    `<?xml version="1.0"?>
<!DOCTYPE fontconfig SYSTEM "urn:fontconfig:fonts.dtd">
<fontconfig>
  <dir>/usr/share/fonts/truetype/dejavu</dir>
  <cachedir>${join(dir, 'cache')}</cachedir>
</fontconfig>
`,
  );
  return file;
}
