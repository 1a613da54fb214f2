import { Glyph, type GlyphProps } from '../core/Glyph';

// Line glyphs of the chat section, drawn in the current text colour.

export const PlusIcon = (p: GlyphProps) => (
  <Glyph {...p}>
    <path d="M12 5v14M5 12h14" />
  </Glyph>
);
export const SidebarIcon = (p: GlyphProps) => (
  <Glyph {...p}>
    <rect x="3" y="4" width="18" height="16" rx="2" />
    <path d="M9 4v16" />
  </Glyph>
);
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
export const DotsIcon = (p: GlyphProps) => (
  <Glyph {...p}>
    <circle cx="5" cy="12" r="1" />
    <circle cx="12" cy="12" r="1" />
    <circle cx="19" cy="12" r="1" />
  </Glyph>
);
export const StarIcon = (p: GlyphProps) => (
  <Glyph {...p}>
    <path d="m12 3 2.8 5.7 6.2.9-4.5 4.4 1 6.2L12 17.3 6.5 20.2l1-6.2L3 9.6l6.2-.9z" />
  </Glyph>
);
export const PencilIcon = (p: GlyphProps) => (
  <Glyph {...p}>
    <path d="M4 20h4L19 9l-4-4L4 16z" />
  </Glyph>
);
export const BinIcon = (p: GlyphProps) => (
  <Glyph {...p}>
    <path d="M4 7h16M10 11v6M14 11v6M6 7l1 13h10l1-13M9 7V4h6v3" />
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
export const CrossIcon = (p: GlyphProps) => (
  <Glyph {...p}>
    <path d="M6 6l12 12M18 6 6 18" />
  </Glyph>
);
