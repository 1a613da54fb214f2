import type { SVGProps } from 'react';

// The one frame for the interface's line glyphs: a 24-unit canvas stroked in the current text
// colour, sized by the caller (`height` when it differs from `size`).

export type GlyphProps = SVGProps<SVGSVGElement> & { size?: number; height?: number };

export function Glyph({ size = 16, height, children, ...rest }: GlyphProps) {
  return (
    <svg
      width={size}
      height={height ?? size}
      viewBox="0 0 24 24"
      fill="none"
      stroke="currentColor"
      strokeWidth={2}
      strokeLinecap="round"
      strokeLinejoin="round"
      aria-hidden="true"
      focusable="false"
      {...rest}
    >
      {children}
    </svg>
  );
}
