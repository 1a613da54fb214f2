#!/usr/bin/env bash
# Builds and runs the service throughput benchmark: an authenticated call against a fixed
# envelope on the same server. Arguments go to the benchmark (--threads, --seconds, --rounds).
set -euo pipefail
cd "$(dirname "$0")/.."
build=${BUILD_DIR:-build}
cmake --build "$build" --target service-throughput >/dev/null
exec "$build/service/service-throughput" "$@"
