#!/usr/bin/env bash
# Builds and runs the data-path benchmark: a 10,000-conversation history and a 5 MB document,
# each beside a trivial authenticated call. Arguments go to the benchmark (--conversations,
# --document-mb, --rounds).
set -euo pipefail
cd "$(dirname "$0")/.."
build=${BUILD_DIR:-build}
cmake --build "$build" --target service-data >/dev/null
exec "$build/service/service-data" "$@"
