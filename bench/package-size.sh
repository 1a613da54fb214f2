#!/usr/bin/env bash
# Sizes of the Debian packages, beside a bare WebKitGTK window program built Release and packaged
# with the same Debian settings in the same run: the .deb file, what it installs (the sum of its
# files, and the Installed-Size apt shows), and the direct dependencies it adds to the bare one's.
#   bench/package-size.sh            builds the packages with scripts/package.sh first (Release)
#   TESSARO_BUILD_DIR=build bench/package-size.sh   packages that build tree as it is built
set -euo pipefail
cd "$(dirname "$0")/.."
log=$(mktemp)
trap 'rm -f "$log"' EXIT
quiet() { "$@" >"$log" 2>&1 || { cat "$log"; exit 1; }; }

if [[ -n ${TESSARO_BUILD_DIR:-} ]]; then
  out=$TESSARO_BUILD_DIR
  rm -f "$out"/packages/*.deb
  quiet cpack --config "$out/CPackConfig.cmake" -B "$out/packages"
else
  out=build-package
  quiet ./scripts/package.sh
fi
build_type=$(sed -n 's/^CMAKE_BUILD_TYPE:[A-Z]*=//p' "$out/CMakeCache.txt")

# The baseline is compiled with the same build type and packaged with the same settings.
bare=$out/bare-webview
quiet cmake -S packaging/bare-webview -B "$bare" -G Ninja -DCMAKE_BUILD_TYPE="$build_type" \
  -DBARE_WEBVIEW_SOURCE="$PWD/bench/baseline/bare_webview.cpp"
quiet cmake --build "$bare"
rm -f "$bare"/packages/*.deb
quiet cpack --config "$bare/CPackConfig.cmake" -B "$bare/packages"

bare_deb=$(ls "$bare"/packages/bare-webview_*.deb)
desktop_deb=$(ls "$out"/packages/tessaro_*.deb)
service_deb=$(ls "$out"/packages/tessaro-service_*.deb)
echo "build type $build_type, packages stripped and xz-compressed"

deb_bytes() { stat -c %s "$1"; }
file_bytes() { dpkg-deb --contents "$1" | awk '$1 !~ /^d/ { s += $3 } END { print s + 0 }'; }
depends() { dpkg-deb --field "$1" Depends | tr ',|' '\n\n' | sed -E 's/\(.*\)//; s/[[:space:]]//g' | sed '/^$/d' | sort -u; }
# Installed size in bytes of installed packages (as dpkg knows them); 0 for one not installed here.
installed_bytes() {
  local total=0 p kib
  for p in "$@"; do
    kib=$(dpkg-query -W -f='${Installed-Size}' "$p" 2>/dev/null || true)
    total=$((total + ${kib:-0} * 1024))
  done
  echo "$total"
}
human() { numfmt --to=iec --suffix=B --format=%.1f "$1"; }
ratio() { awk -v a="$1" -v b="$2" 'BEGIN { printf "%.0f×", a / b }'; }

base_deb=$(deb_bytes "$bare_deb")
base_files=$(file_bytes "$bare_deb")
base_depends=$(depends "$bare_deb")

printf '%-16s %10s %10s %14s %10s %10s  %s\n' package .deb installed Installed-Size "deb×bare" "inst×bare" \
  "direct dependencies beyond the bare program's"
row() { # name deb
  local extra extra_bytes
  extra=$(comm -23 <(depends "$2") <(echo "$base_depends"))
  extra_bytes=$(installed_bytes $extra)
  printf '%-16s %10s %10s %14s %10s %10s  %s packages, %s installed\n' "$1" "$(human "$(deb_bytes "$2")")" \
    "$(human "$(file_bytes "$2")")" "$(dpkg-deb --field "$2" Installed-Size) KiB" \
    "$(ratio "$(deb_bytes "$2")" "$base_deb")" "$(ratio "$(file_bytes "$2")" "$base_files")" \
    "$(wc -w <<<"$extra")" "$(human "$extra_bytes")"
}
row bare-webview "$bare_deb"
row tessaro "$desktop_deb"
row tessaro-service "$service_deb"
echo
echo "bare web view depends on: $(echo $base_depends) ($(human "$(installed_bytes $base_depends)") installed here, shared by both)"
