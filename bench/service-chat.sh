#!/usr/bin/env bash
# Builds and runs the chat call benchmark: the service's own time per /api/vip/ai/chats call with
# an instant fake vendor, in a long conversation beside an empty one. Arguments go to the
# benchmark (--calls, --rounds, --history).
set -euo pipefail
cd "$(dirname "$0")/.."
build=${BUILD_DIR:-build}
cmake --build "$build" --target service-chat >/dev/null
exec "$build/service/service-chat" "$@"
