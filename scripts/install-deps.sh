#!/usr/bin/env bash
# Installs the Debian packages and npm modules the build and the tests need.
# Quick when everything is already there.
set -euo pipefail
cd "$(dirname "$0")/.."

PACKAGES=(
  build-essential cmake ninja-build pkg-config clang-format
  libgtk-3-dev libwebkit2gtk-4.1-dev libbrotli-dev libnotify-dev
  libsqlite3-dev libsodium-dev libcurl4-openssl-dev libcpp-httplib-dev nlohmann-json3-dev
  libcmark-gfm-dev libcmark-gfm-extensions-dev libpoppler-cpp-dev
  libpq-dev postgresql
  libgtest-dev libgmock-dev
  webkit2gtk-driver xvfb xauth openbox wmctrl xdotool chromium fonts-noto-cjk
  desktop-file-utils lintian appstream
  nodejs npm
)

missing=()
for p in "${PACKAGES[@]}"; do
  if ! dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q 'install ok installed'; then
    # an already present node/npm from elsewhere is fine
    if [[ "$p" == nodejs || "$p" == npm ]] && command -v "${p/nodejs/node}" >/dev/null; then continue; fi
    missing+=("$p")
  fi
done

if ((${#missing[@]})); then
  SUDO=""
  [[ $(id -u) -ne 0 ]] && SUDO="sudo"
  echo "Installing: ${missing[*]}"
  $SUDO apt-get update -qq
  DEBIAN_FRONTEND=noninteractive $SUDO apt-get install -y -qq --no-install-recommends "${missing[@]}"
fi

if [[ ! -d node_modules ]] || [[ package-lock.json -nt node_modules/.package-lock.json ]]; then
  npm ci --no-audit --no-fund
fi
