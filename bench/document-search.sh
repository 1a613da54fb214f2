#!/usr/bin/env bash
# Builds and runs the search benchmark: 5,000 conversations alone beside them with 1,000
# documents, and a 5 MB document's save with and without its text index update. Arguments go
# to the benchmark (--conversations, --documents, --document-mb, --rounds).
set -euo pipefail
cd "$(dirname "$0")/.."
build=${BUILD_DIR:-build}
cmake --build "$build" --target document-search >/dev/null
exec "$build/service/document-search" "$@"
