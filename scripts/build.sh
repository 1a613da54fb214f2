#!/usr/bin/env bash
# Installs what is missing, then builds the interface, the service and the host into build/.
# TESSARO_SERVICE_URL=https://host builds a client of that remote service instead of embedding it.
set -euo pipefail
cd "$(dirname "$0")/.."
./scripts/install-deps.sh

export VITE_SERVICE_BASE="${TESSARO_SERVICE_URL:-}"
# The interface is built again only when a source, a setting or the service address changed, so
# that an unchanged tree does not regenerate the asset table and relink the host.
stamp=build/ui-build-stamp
inputs=(ui package.json package-lock.json vite.config.ts)
if [[ ! -f "$stamp" || ! -f dist/index.html || "$(cat "$stamp")" != "service=$VITE_SERVICE_BASE" ]] ||
  [[ -n "$(find "${inputs[@]}" -newer "$stamp" -print -quit 2>/dev/null)" ]]; then
  npm run --silent build:ui
  mkdir -p build
  echo "service=$VITE_SERVICE_BASE" >"$stamp"
fi

cmake -S . -B build -G Ninja -DCMAKE_BUILD_TYPE="${BUILD_TYPE:-RelWithDebInfo}" \
  -DTESSARO_SERVICE_URL="${TESSARO_SERVICE_URL:-}" >/dev/null
cmake --build build -j"$(nproc)"
