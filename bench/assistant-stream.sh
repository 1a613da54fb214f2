#!/usr/bin/env bash
# The writing assistant's latency, each figure minus the fake vendor's own delay and beside a
# baseline measured in the same run:
#  1. the standalone service over HTTP (C++ client): the vendor's first token to the first `0:`
#     line, and the suggestion round trip, beside the same read straight from the vendor;
#  2. the interface, through the standalone service (Chromium) and through the desktop program's
#     embedded front-end (its web view under Xvfb): the vendor's first token to the first `0:`
#     line read by the page and to the first character of 续写's answer in the document, and the
#     suggestion round trip, beside a bare page of the same engine reading the vendor directly.
# Arguments go to part 1 (--calls, --rounds); part 2 takes BENCH_RUNS, BENCH_FRONT_ENDS,
# BUILD_DIR and TESSARO_UI_DIR as in bench/support/browser-latency.sh.
set -euo pipefail
cd "$(dirname "$0")/.."
build=${BUILD_DIR:-build}
cmake --build "$build" --target assistant-stream >/dev/null
"$build/service/assistant-stream" "$@"
echo
exec bench/support/browser-latency.sh bench/assistant-ui.bench-run.ts
