#!/usr/bin/env bash
# Runs one latency benchmark of the interface (a bench/*.bench-run.ts file) under a virtual
# display: Chromium against the standalone service, and the desktop program with its embedded
# front-end. Builds the bare WebKitGTK window the program's baseline page runs in.
#   bench/support/browser-latency.sh FILE
#   BUILD_DIR (build) holds tessaro-service and tessaro unless TESSARO_SERVICE_BIN /
#   TESSARO_BINARY say otherwise; TESSARO_UI_DIR (dist) is the built interface;
#   BENCH_RUNS (10) runs per figure; BENCH_FRONT_ENDS (standalone,embedded).
set -euo pipefail
cd "$(dirname "$0")/../.."
build=${BUILD_DIR:-build}
export TESSARO_SERVICE_BIN=${TESSARO_SERVICE_BIN:-$build/service/tessaro-service}
export TESSARO_BINARY=${TESSARO_BINARY:-$build/src/tessaro}
for binary in "$TESSARO_SERVICE_BIN" "$TESSARO_BINARY"; do
  [[ -x $binary ]] || { echo "no program at $binary (build it, or set BUILD_DIR)"; exit 1; }
done

out=${BENCH_BUILD_DIR:-build-bench}
mkdir -p "$out"
export BENCH_BARE_WEBVIEW=$(realpath "$out")/bare_webview
if [[ ! -x $BENCH_BARE_WEBVIEW || bench/baseline/bare_webview.cpp -nt $BENCH_BARE_WEBVIEW ]]; then
  g++ -std=c++20 -O2 bench/baseline/bare_webview.cpp -o "$BENCH_BARE_WEBVIEW" \
    $(pkg-config --cflags --libs gtk+-3.0 webkit2gtk-4.1)
fi

echo "service $TESSARO_SERVICE_BIN, interface ${TESSARO_UI_DIR:-dist}, program $TESSARO_BINARY" \
  "(tree at $(git rev-parse --short HEAD)$(git diff --quiet HEAD -- service src ui || echo ', changed'))"
exec ./scripts/with-display.sh npx vitest run -c bench/latency.vitest.config.ts "$1"
