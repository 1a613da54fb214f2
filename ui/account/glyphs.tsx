import { Glyph } from '../core/Glyph';

// Line glyphs of the settings navigation and the profile page.

export const PersonCircleGlyph = () => (
  <Glyph size={18}>
    <circle cx="12" cy="12" r="10" />
    <circle cx="12" cy="10" r="3" />
    <path d="M6.2 18.8a7 7 0 0 1 11.6 0" />
  </Glyph>
);
export const TrayDownGlyph = () => (
  <Glyph size={18}>
    <path d="M12 3v12M7 10l5 5 5-5" />
    <path d="M3 15v4a2 2 0 0 0 2 2h14a2 2 0 0 0 2-2v-4" />
  </Glyph>
);
export const CogGlyph = () => (
  <Glyph size={18}>
    <circle cx="12" cy="12" r="3" />
    <path d="M12 2v3M12 19v3M4.9 4.9 7 7M17 17l2.1 2.1M2 12h3M19 12h3M4.9 19.1 7 17M17 7l2.1-2.1" />
  </Glyph>
);
export const ServerGlyph = () => (
  <Glyph size={18}>
    <rect x="3" y="3" width="18" height="7" rx="2" />
    <rect x="3" y="14" width="18" height="7" rx="2" />
    <path d="M7 6.5h.01M7 17.5h.01" />
  </Glyph>
);
export const SignOutGlyph = () => (
  <Glyph size={18}>
    <path d="M9 21H5a2 2 0 0 1-2-2V5a2 2 0 0 1 2-2h4M16 17l5-5-5-5M21 12H9" />
  </Glyph>
);
export const UploadGlyph = () => (
  <Glyph size={20}>
    <path d="M21 15v4a2 2 0 0 1-2 2H5a2 2 0 0 1-2-2v-4M17 8l-5-5-5 5M12 3v12" />
  </Glyph>
);
