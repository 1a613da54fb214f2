#!/usr/bin/env bash
# Builds everything, then starts the desktop program with the service embedded.
set -euo pipefail
cd "$(dirname "$0")/.."
./scripts/build.sh
exec ./build/src/tessaro "$@"
