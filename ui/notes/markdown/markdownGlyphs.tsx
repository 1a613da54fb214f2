import { Glyph, type GlyphProps } from '../../core/Glyph';

/** Out of the program into a file. */
export const ExportGlyph = (p: GlyphProps) => (
  <Glyph {...p}>
    <path d="M12 4v11M7 10l5 5 5-5M5 20h14" />
  </Glyph>
);

/** From a file into the notes. */
export const ImportGlyph = (p: GlyphProps) => (
  <Glyph {...p}>
    <path d="M12 15V4M7 9l5-5 5 5M5 20h14" />
  </Glyph>
);
