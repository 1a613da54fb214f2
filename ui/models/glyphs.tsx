import { Glyph, type GlyphProps } from '../core/Glyph';

// Line glyphs of the configuration pages, drawn in the current text colour.

export const SearchGlyph = (p: GlyphProps) => (
  <Glyph {...p}>
    <circle cx="11" cy="11" r="7" />
    <path d="m20 20-3.5-3.5" />
  </Glyph>
);
export const GridGlyph = (p: GlyphProps) => (
  <Glyph {...p}>
    <rect x="3" y="3" width="7" height="7" rx="1" />
    <rect x="14" y="3" width="7" height="7" rx="1" />
    <rect x="3" y="14" width="7" height="7" rx="1" />
    <rect x="14" y="14" width="7" height="7" rx="1" />
  </Glyph>
);
export const ListGlyph = (p: GlyphProps) => (
  <Glyph {...p}>
    <path d="M8 6h13M8 12h13M8 18h13M3 6h.01M3 12h.01M3 18h.01" />
  </Glyph>
);
export const EditGlyph = (p: GlyphProps) => (
  <Glyph {...p}>
    <path d="M12 20h9" />
    <path d="M16.5 3.5a2.1 2.1 0 0 1 3 3L7 19l-4 1 1-4Z" />
  </Glyph>
);
export const TrashGlyph = (p: GlyphProps) => (
  <Glyph {...p}>
    <path d="M3 6h18M8 6V4h8v2M19 6l-1 14H6L5 6M10 11v6M14 11v6" />
  </Glyph>
);
export const PowerGlyph = (p: GlyphProps) => (
  <Glyph {...p}>
    <path d="M12 2v10" />
    <path d="M18.4 6.6a9 9 0 1 1-12.8 0" />
  </Glyph>
);
export const BanGlyph = (p: GlyphProps) => (
  <Glyph {...p}>
    <circle cx="12" cy="12" r="9" />
    <path d="m5.6 5.6 12.8 12.8" />
  </Glyph>
);
export const CheckGlyph = (p: GlyphProps) => (
  <Glyph {...p}>
    <path d="M20 6 9 17l-5-5" />
  </Glyph>
);
export const ServerGlyph = (p: GlyphProps) => (
  <Glyph {...p}>
    <rect x="3" y="3" width="18" height="7" rx="2" />
    <rect x="3" y="14" width="18" height="7" rx="2" />
    <path d="M7 6.5h.01M7 17.5h.01" />
  </Glyph>
);
export const KeyGlyph = (p: GlyphProps) => (
  <Glyph {...p}>
    <circle cx="7.5" cy="15.5" r="4.5" />
    <path d="m10.7 12.3 9.3-9.3M16 7l3 3M18 5l2 2" />
  </Glyph>
);
export const LinkGlyph = (p: GlyphProps) => (
  <Glyph {...p}>
    <path d="M10 13a5 5 0 0 0 7.5.5l3-3a5 5 0 0 0-7-7l-1.7 1.7" />
    <path d="M14 11a5 5 0 0 0-7.5-.5l-3 3a5 5 0 0 0 7 7l1.7-1.7" />
  </Glyph>
);
export const InfoGlyph = (p: GlyphProps) => (
  <Glyph {...p}>
    <circle cx="12" cy="12" r="9" />
    <path d="M12 16v-4M12 8h.01" />
  </Glyph>
);
export const ImageGlyph = (p: GlyphProps) => (
  <Glyph {...p}>
    <rect x="3" y="3" width="18" height="18" rx="2" />
    <circle cx="9" cy="9" r="2" />
    <path d="m21 15-5-5L5 21" />
  </Glyph>
);
export const FilterGlyph = (p: GlyphProps) => (
  <Glyph {...p}>
    <path d="M22 3H2l8 9.5V19l4 2v-8.5Z" />
  </Glyph>
);
export const SettingsGlyph = (p: GlyphProps) => (
  <Glyph {...p}>
    <circle cx="12" cy="12" r="3" />
    <path d="M19.4 15a1.7 1.7 0 0 0 .3 1.8l.1.1a2 2 0 1 1-2.8 2.8l-.1-.1a1.7 1.7 0 0 0-1.8-.3 1.7 1.7 0 0 0-1 1.5V21a2 2 0 1 1-4 0v-.1a1.7 1.7 0 0 0-1.1-1.5 1.7 1.7 0 0 0-1.8.3l-.1.1a2 2 0 1 1-2.8-2.8l.1-.1a1.7 1.7 0 0 0 .3-1.8 1.7 1.7 0 0 0-1.5-1H3a2 2 0 1 1 0-4h.1a1.7 1.7 0 0 0 1.5-1.1 1.7 1.7 0 0 0-.3-1.8l-.1-.1a2 2 0 1 1 2.8-2.8l.1.1a1.7 1.7 0 0 0 1.8.3H9a1.7 1.7 0 0 0 1-1.5V3a2 2 0 1 1 4 0v.1a1.7 1.7 0 0 0 1 1.5 1.7 1.7 0 0 0 1.8-.3l.1-.1a2 2 0 1 1 2.8 2.8l-.1.1a1.7 1.7 0 0 0-.3 1.8V9a1.7 1.7 0 0 0 1.5 1H21a2 2 0 1 1 0 4h-.1a1.7 1.7 0 0 0-1.5 1Z" />
  </Glyph>
);
export const SortGlyph = (p: GlyphProps) => (
  <Glyph {...p}>
    <path d="m7 15 5 5 5-5M7 9l5-5 5 5" />
  </Glyph>
);
export const ArrowUpGlyph = (p: GlyphProps) => (
  <Glyph {...p}>
    <path d="M12 19V5M5 12l7-7 7 7" />
  </Glyph>
);
export const ArrowDownGlyph = (p: GlyphProps) => (
  <Glyph {...p}>
    <path d="M12 5v14M19 12l-7 7-7-7" />
  </Glyph>
);
export const SparkGlyph = (p: GlyphProps) => (
  <Glyph {...p}>
    <path d="M12 3v4M12 17v4M3 12h4M17 12h4M5.6 5.6l2.8 2.8M15.6 15.6l2.8 2.8M5.6 18.4l2.8-2.8M15.6 8.4l2.8-2.8" />
  </Glyph>
);
export const ChatGlyph = (p: GlyphProps) => (
  <Glyph {...p}>
    <path d="M21 15a2 2 0 0 1-2 2H7l-4 4V5a2 2 0 0 1 2-2h14a2 2 0 0 1 2 2Z" />
  </Glyph>
);
export const TextGlyph = (p: GlyphProps) => (
  <Glyph {...p}>
    <path d="M4 7V4h16v3M9 20h6M12 4v16" />
  </Glyph>
);
export const LayersGlyph = (p: GlyphProps) => (
  <Glyph {...p}>
    <path d="m12 2 10 5-10 5L2 7Z" />
    <path d="m2 17 10 5 10-5M2 12l10 5 10-5" />
  </Glyph>
);
export const ChipGlyph = (p: GlyphProps) => (
  <Glyph {...p}>
    <rect x="5" y="5" width="14" height="14" rx="2" />
    <path d="M9 1v4M15 1v4M9 19v4M15 19v4M1 9h4M1 15h4M19 9h4M19 15h4" />
  </Glyph>
);
export const EyeGlyph = (p: GlyphProps) => (
  <Glyph {...p}>
    <path d="M2 12s3.5-7 10-7 10 7 10 7-3.5 7-10 7S2 12 2 12Z" />
    <circle cx="12" cy="12" r="3" />
  </Glyph>
);
export const WaveGlyph = (p: GlyphProps) => (
  <Glyph {...p}>
    <path d="M2 12h3l3-8 4 16 4-12 2 4h4" />
  </Glyph>
);
export const CloudGlyph = (p: GlyphProps) => (
  <Glyph {...p}>
    <path d="M17.5 19H7a5 5 0 1 1 1-9.9A6 6 0 0 1 19.5 11 4 4 0 0 1 17.5 19Z" />
  </Glyph>
);
export const ShieldGlyph = (p: GlyphProps) => (
  <Glyph {...p}>
    <path d="M12 22s8-4 8-10V5l-8-3-8 3v7c0 6 8 10 8 10Z" />
  </Glyph>
);
export const Spinner = ({ size = 16, className = '' }: { size?: number; className?: string }) => (
  <span
    role="status"
    aria-label="加载中"
    className={`inline-block animate-spin rounded-full border-2 border-current border-t-transparent ${className}`}
    style={{ width: size, height: size }}
  />
);
