#!/usr/bin/env bash
# Builds and runs the writing assistant's latency benchmark: the time from the vendor's first
# token to the first `0:` line at the client, and the suggestion round trip, each beside the
# fake vendor alone, through the standalone front-end. Arguments go to the benchmark
# (--calls, --rounds).
set -euo pipefail
cd "$(dirname "$0")/.."
build=${BUILD_DIR:-build}
cmake --build "$build" --target assistant-stream >/dev/null
exec "$build/service/assistant-stream" "$@"
