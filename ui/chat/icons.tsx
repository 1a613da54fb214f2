import { Glyph, type GlyphProps } from '../core/Glyph';

// Line glyphs of the chat section, drawn in the current text colour.

export const ChevronDownIcon = (p: GlyphProps) => (
  <Glyph {...p}>
    <path d="m6 9 6 6 6-6" />
  </Glyph>
);
export const ChevronUpIcon = (p: GlyphProps) => (
  <Glyph {...p}>
    <path d="m18 15-6-6-6 6" />
  </Glyph>
);
export const SearchIcon = (p: GlyphProps) => (
  <Glyph {...p}>
    <circle cx="11" cy="11" r="7" />
    <path d="m20 20-3.5-3.5" />
  </Glyph>
);
export const ClipIcon = (p: GlyphProps) => (
  <Glyph {...p}>
    <path d="m21 11-8.5 8.5a5 5 0 0 1-7-7L14 4a3.5 3.5 0 0 1 5 5l-8.5 8.5a2 2 0 0 1-3-3L15 7" />
  </Glyph>
);
export const ArrowUpIcon = (p: GlyphProps) => (
  <Glyph {...p}>
    <path d="M12 19V5M5 12l7-7 7 7" />
  </Glyph>
);
export const StopIcon = ({ size = 12 }: { size?: number }) => (
  <svg width={size} height={size} viewBox="0 0 12 12" aria-hidden="true">
    <rect width="12" height="12" rx="2" fill="currentColor" />
  </svg>
);
