#!/usr/bin/env bash
# The chat page: time from Enter in the composer to the first character of the answer on the
# page, minus the fake vendor's own delay, through the standalone service (Chromium) and through
# the desktop program's embedded front-end (its web view under Xvfb), each beside a bare page of
# the same engine reading the vendor directly, measured in the same run.
#   bench/chat-answer.sh        BENCH_RUNS, BENCH_FRONT_ENDS, BUILD_DIR, TESSARO_UI_DIR as in
#                               bench/support/browser-latency.sh
set -euo pipefail
cd "$(dirname "$0")/.."
exec bench/support/browser-latency.sh bench/chat-answer.bench-run.ts
