#!/usr/bin/env bash
# Installs what is missing, then builds the interface, the service and the host into build/.
# TESSARO_SERVICE_URL=https://host builds a client of that remote service instead of embedding it.
set -euo pipefail
cd "$(dirname "$0")/.."
./scripts/install-deps.sh

export VITE_SERVICE_BASE="${TESSARO_SERVICE_URL:-}"
npm run --silent build:ui

cmake -S . -B build -G Ninja -DCMAKE_BUILD_TYPE="${BUILD_TYPE:-RelWithDebInfo}" \
  -DTESSARO_SERVICE_URL="${TESSARO_SERVICE_URL:-}" >/dev/null
cmake --build build -j"$(nproc)"
