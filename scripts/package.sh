#!/usr/bin/env bash
# Builds the Debian packages of the desktop program (tessaro_*.deb) and of the standalone service
# (tessaro-service_*.deb), Release and stripped, into build-package/packages/.
# TESSARO_SERVICE_URL=https://host packages a desktop client of that remote service instead.
set -euo pipefail
cd "$(dirname "$0")/.."
./scripts/install-deps.sh

out=build-package
# The interface is built into the package tree, never taken from a development build in dist/.
export VITE_SERVICE_BASE="${TESSARO_SERVICE_URL:-}"
npx tsc -p ui/tsconfig.json --noEmit
npx vite build --logLevel warn --outDir "$PWD/$out/dist" --emptyOutDir

cmake -S . -B "$out" -G Ninja -DCMAKE_BUILD_TYPE=Release \
  -DTESSARO_SERVICE_URL="${TESSARO_SERVICE_URL:-}" -DTESSARO_DIST_DIR="$PWD/$out/dist" >/dev/null
cmake --build "$out" --target tessaro tessaro-service tessaro-icons tessaro-package-docs -j"$(nproc)"
rm -f "$out"/packages/*.deb
cpack --config "$out/CPackConfig.cmake" -B "$out/packages" >/dev/null
ls -l "$out"/packages/*.deb
