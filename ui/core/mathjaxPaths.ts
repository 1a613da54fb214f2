// Where the interface serves its own copy of the math typesetter (version 3), so formulas
// are typeset offline. The build copies the files to these paths (see
// ui/build/mathjaxVitePlugin.ts).

/** The combined TeX + MathML input, CommonHTML output script. */
export const MATHJAX_SCRIPT_PATH = '/tex-mml-chtml.js';
/** Base of the typesetter's own component tree (TeX extensions it loads on demand). */
export const MATHJAX_BASE_PATH = '/mathjax';
/** The CommonHTML output's web fonts. */
export const MATHJAX_FONT_PATH = `${MATHJAX_BASE_PATH}/output/chtml/fonts/woff-v2`;
/** The loader's name of the safe extension, which filters links and styles built from TeX. */
export const MATHJAX_SAFE_COMPONENT = 'ui/safe';
