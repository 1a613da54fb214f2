#!/usr/bin/env bash
# The login page's cost in the web view, variant by variant (whole page, no web fonts, no CSS, no
# captcha script, markup with no script), each beside a one-line page, under Xvfb.
#   bench/page-variants.sh [runs] [variants]   PAGE_DIST names a built interface folder (dist),
#                                              PAGE_SHOTS a folder for a screenshot of each
set -euo pipefail
cd "$(dirname "$0")/.."
dist=$(realpath "${PAGE_DIST:-dist}")
[[ -f $dist/index.html ]] || { echo "no built interface in $dist (npm run build:ui)"; exit 1; }

out=${BENCH_BUILD_DIR:-build-bench}
mkdir -p "$out"
probe=$out/page_probe
if [[ ! -x $probe || bench/page-probe.cpp -nt $probe ]]; then
  g++ -std=c++20 -O2 bench/page-probe.cpp -o "$probe" \
    $(pkg-config --cflags --libs gtk+-3.0 webkit2gtk-4.1)
fi
exec ./scripts/with-display.sh node bench/page-variants.mjs "$dist" "$(realpath "$probe")" "${1:-3}" "${2:-}"
