#!/usr/bin/env bash
# The notes editor with a document of 2,000 blocks holding images (about 5 MB): time from the
# click on the document to the editor shown and to all its blocks in the page, the page's main
# thread's processor time for the open (what a loaded machine does not blur), and key-to-paint
# typing latency (median and 95th percentile), each beside an empty document in the same run.
#   bench/notes-editor.sh [runs]     TESSARO_SERVICE_BIN / TESSARO_UI_DIR as for the browser tests
# BENCH_UI_DIRS=dirA,dirB compares builds of the interface in one sitting, their opens in turn.
set -euo pipefail
cd "$(dirname "$0")/.."
BENCH_RUNS=${1:-5} exec npx vitest run -c bench/notes-editor.vitest.config.ts
