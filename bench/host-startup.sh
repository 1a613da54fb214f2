#!/usr/bin/env bash
# Cold start (exec until the interface has painted) and memory (PSS of the program, its web
# process and its network process, login page idle) of the desktop program, each beside a bare
# WebKitGTK window loading a one-line page, measured in the same run under Xvfb.
#   bench/host-startup.sh [runs]        TESSARO_BINARY overrides build/src/tessaro,
#                                       BENCH_IDLE_MS the idle time before memory is read (3000)
#   bench/host-startup.sh --breakdown   one run of each: the traced start-up steps and the PSS of
#                                       each process split by mapping, beside the bare view
set -euo pipefail
cd "$(dirname "$0")/.."
binary=$(realpath "${TESSARO_BINARY:-build/src/tessaro}")
[[ -x $binary ]] || { echo "no desktop program at $binary (run scripts/build.sh)"; exit 1; }

out=${BENCH_BUILD_DIR:-build-bench}
mkdir -p "$out"
baseline=$out/bare_webview
if [[ ! -x $baseline || bench/baseline/bare_webview.cpp -nt $baseline ]]; then
  g++ -std=c++20 -O2 bench/baseline/bare_webview.cpp -o "$baseline" \
    $(pkg-config --cflags --libs gtk+-3.0 webkit2gtk-4.1)
fi

if [[ ${1:-} == --breakdown ]]; then
  exec ./scripts/with-display.sh node bench/host-startup-breakdown.mjs "$binary" "$(realpath "$baseline")"
fi
exec ./scripts/with-display.sh node bench/host-startup.mjs "$binary" "$(realpath "$baseline")" "${1:-5}"
