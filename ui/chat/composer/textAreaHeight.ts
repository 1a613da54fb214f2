/** The sizes of a text area that decide how tall it must be, in pixels. */
export interface TextAreaSizes {
  /** The content's full height with the padding, as `scrollHeight` gives it. */
  scrollHeight: number;
  lineHeight: number;
  paddingTop: number;
  paddingBottom: number;
  borderTop: number;
  borderBottom: number;
}

/**
 * The border-box height that shows the content up to `maxRows` whole lines, after which the
 * area scrolls. The padding and border come on top of the rows: counted inside them, the
 * last row would be cut.
 */
export function textAreaHeight(sizes: TextAreaSizes, maxRows: number): number {
  const frame = sizes.borderTop + sizes.borderBottom;
  const padding = sizes.paddingTop + sizes.paddingBottom;
  const tallest = sizes.lineHeight * maxRows + padding;
  return Math.min(sizes.scrollHeight, tallest) + frame;
}

function pixels(value: string): number {
  return parseFloat(value) || 0;
}

/** The sizes of `area` as laid out now (its height must be "auto" for a true scrollHeight). */
export function measureTextArea(area: HTMLTextAreaElement): TextAreaSizes {
  const style = getComputedStyle(area);
  return {
    scrollHeight: area.scrollHeight,
    // "normal" is about 1.2 times the font size.
    lineHeight: pixels(style.lineHeight) || pixels(style.fontSize) * 1.2 || 20,
    paddingTop: pixels(style.paddingTop),
    paddingBottom: pixels(style.paddingBottom),
    borderTop: pixels(style.borderTopWidth),
    borderBottom: pixels(style.borderBottomWidth),
  };
}
