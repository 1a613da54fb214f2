import { Glyph, type GlyphProps } from './Glyph';

// Glyphs of the sidebars' item menus: the menu button and its entries.

export const DotsGlyph = (p: GlyphProps) => (
  <Glyph {...p}>
    <circle cx="5" cy="12" r="1" />
    <circle cx="12" cy="12" r="1" />
    <circle cx="19" cy="12" r="1" />
  </Glyph>
);

export const StarGlyph = (p: GlyphProps) => (
  <Glyph {...p}>
    <path d="M12 3l2.8 5.7 6.2.9-4.5 4.4 1 6.2L12 17.3 6.5 20.2l1-6.2L3 9.6l6.2-.9z" />
  </Glyph>
);

export const PencilGlyph = (p: GlyphProps) => (
  <Glyph {...p}>
    <path d="M4 20h4L19 9l-4-4L4 16z" />
    <path d="M13.5 6.5l4 4" />
  </Glyph>
);

export const BinGlyph = (p: GlyphProps) => (
  <Glyph {...p}>
    <path d="M4 7h16M10 11v6M14 11v6M6 7l1 13h10l1-13M9 7V4h6v3" />
  </Glyph>
);
