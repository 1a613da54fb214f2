// Where the interface serves the drawing component's own fonts, so a whiteboard draws its text
// offline. The build copies the files there (see ui/build/whiteboardFontsVitePlugin.ts).

/** Base path of the drawing component's assets; its fonts live under `fonts/<family>/`. */
export const WHITEBOARD_ASSET_PATH = '/excalidraw';

/**
 * The font families a stored drawing may name (hand-drawn, normal, code and the older ones).
 * Xiaolai, the hand-drawn face for Chinese, Japanese and Korean characters (13 MB), is left out:
 * such text falls back to the system's own fonts instead of making the program that much bigger.
 */
export const WHITEBOARD_FONT_FAMILIES = [
  'Excalifont',
  'Virgil',
  'Nunito',
  'Lilita',
  'ComicShanns',
  'Cascadia',
  'Liberation',
];
