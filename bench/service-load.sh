#!/usr/bin/env bash
# Builds and runs the service load benchmark: memory after a 1 GB chunked upload attempt beside
# memory at rest, and 64 and 512 clients (kept-open and new connections) with the HTTP library's
# own settings as the baseline. Arguments go to the benchmark (--upload-mb, --kept-requests,
# --new-requests).
set -euo pipefail
cd "$(dirname "$0")/.."
build=${BUILD_DIR:-build}
cmake --build "$build" --target service-load >/dev/null
exec "$build/service/service-load" "$@"
