#!/usr/bin/env bash
# The chat page with 5,000 conversations and a conversation of 1,000 messages: time from
# opening the AI section to the sidebar drawn, and from selecting the conversation to its
# messages drawn, each beside a small history and an empty conversation in the same run; and,
# from Chromium traces, the layouts run while the long conversation opens.
#   bench/chat-ui.sh [runs]     TESSARO_SERVICE_BIN / TESSARO_UI_DIR as for the browser tests
# BENCH_UI_DIRS=dirA,dirB compares builds of the interface in one sitting, their samples in turn.
set -euo pipefail
cd "$(dirname "$0")/.."
BENCH_RUNS=${1:-5} exec npx vitest run -c bench/chat-ui.vitest.config.ts
