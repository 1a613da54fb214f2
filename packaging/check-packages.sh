#!/usr/bin/env bash
# Builds the Debian packages from a build tree with cpack and checks them: the files each holds,
# the declared dependencies, the control files, the desktop entry and the systemd unit, and that
# the packaged binaries, unpacked into a temporary folder, start (the service until it answers its
# health call and serves the interface, the desktop program under Xvfb until its first page has
# painted). Installs nothing on this machine.
#   packaging/check-packages.sh BUILD_DIR
set -uo pipefail
here=$(cd "$(dirname "$0")" && pwd)
repo=$(dirname "$here")
build=$(realpath "${1:?usage: check-packages.sh BUILD_DIR}")
work=$(mktemp -d "${TMPDIR:-/tmp}/tessaro-packages.XXXXXX") || exit 1
pids=()
cleanup() {
  ((${#pids[@]})) && kill "${pids[@]}" 2>/dev/null
  wait 2>/dev/null
  rm -rf "$work"
}
trap cleanup EXIT

failures=0
fail() {
  echo "FAIL: $*" >&2
  failures=$((failures + 1))
}
cache() { sed -n "s/^$1:[A-Z]*=//p" "$build/CMakeCache.txt"; }

with_host=$([[ $(cache TESSARO_BUILD_HOST) == ON ]] && echo 1 || echo 0)
embedded=$([[ -z $(cache TESSARO_SERVICE_URL) ]] && echo 1 || echo 0)
dist=$(cache TESSARO_DIST_DIR)
with_ui=$([[ -f $dist/index.html ]] && echo 1 || echo 0)

echo "== building the packages"
if ! cpack --config "$build/CPackConfig.cmake" -B "$work/out" >"$work/cpack.log" 2>&1; then
  cat "$work/cpack.log"
  echo "FAIL: cpack failed"
  exit 1
fi
service_deb=$(ls "$work"/out/tessaro-service_*.deb 2>/dev/null)
desktop_deb=$(ls "$work"/out/tessaro_*.deb 2>/dev/null)
[[ -f $service_deb ]] || { echo "FAIL: no tessaro-service_*.deb in $(ls "$work/out")"; exit 1; }
if ((with_host)) && [[ ! -f $desktop_deb ]]; then
  echo "FAIL: no tessaro_*.deb in $(ls "$work/out")"
  exit 1
fi

# --- metadata ----------------------------------------------------------------------------------
# depends_of DEB: one dependency package name a line, versions and alternatives' bars dropped.
depends_of() { dpkg-deb --field "$1" Depends | tr ',|' '\n\n' | sed -E 's/\(.*\)//; s/[[:space:]]//g' | sed '/^$/d'; }
expect_depends() { # DEB yes|no PACKAGE...
  local deb=$1 want=$2 p
  shift 2
  local have
  have=$(depends_of "$deb")
  for p in "$@"; do
    if grep -qxF "$p" <<<"$have"; then
      [[ $want == no ]] && fail "$(basename "$deb") depends on $p"
    else
      [[ $want == yes ]] && fail "$(basename "$deb") does not depend on $p (Depends: $(dpkg-deb --field "$deb" Depends))"
    fi
  done
}
expect_field() { # DEB FIELD VALUE
  local got
  got=$(dpkg-deb --field "$1" "$2")
  [[ $got == "$3" ]] || fail "$(basename "$1"): $2 is '$got', expected '$3'"
}

echo "== metadata"
version=$(sed -n 's/^CMAKE_PROJECT_VERSION:[A-Z]*=//p' "$build/CMakeCache.txt")
arch=$(dpkg --print-architecture)
expect_field "$service_deb" Package tessaro-service
expect_field "$service_deb" Version "$version"
expect_field "$service_deb" Architecture "$arch"
# The libraries found by dpkg-shlibdeps (poppler's through the PDF module), those the service
# opens on first use (libcurl4, libpq5: declared, as dpkg-shlibdeps cannot see them), and adduser
# for the account made in postinst; a server must not pull in the desktop stack.
expect_depends "$service_deb" yes adduser libc6 libsqlite3-0 libsodium23 libcurl4 libpq5 libpoppler-cpp0v5
expect_depends "$service_deb" no libgtk-3-0 libwebkit2gtk-4.1-0 fonts-noto-cjk libnotify4
if ((with_host)); then
  expect_field "$desktop_deb" Package tessaro
  expect_field "$desktop_deb" Version "$version"
  expect_field "$desktop_deb" Architecture "$arch"
  expect_depends "$desktop_deb" yes libwebkit2gtk-4.1-0 fonts-noto-cjk libgtk-3-0 libc6
  if ((embedded)); then
    expect_depends "$desktop_deb" yes libnotify4 libsqlite3-0 libsodium23 libcurl4 libpq5 libpoppler-cpp0v5
  fi
fi

# apt resolves every dependency, from this machine or its package sources, without installing.
debs=("$service_deb")
((with_host)) && debs+=("$desktop_deb")
if ! apt-get install --simulate -q "${debs[@]}" >"$work/apt.log" 2>&1; then
  tail -20 "$work/apt.log" >&2
  fail "apt cannot install the packages"
fi

# --- files ---------------------------------------------------------------------------------------
# listing DEB: "mode owner path" a line, directories left out.
listing() { dpkg-deb --contents "$1" | awk '$1 !~ /^d/ { print $1, $2, $6 }'; }
expect_files() { # DEB ALLOWED_PATTERN EXPECTED_PATH...
  local deb=$1 allowed=$2 name
  name=$(basename "$deb")
  shift 2
  local files
  files=$(listing "$deb")
  for path in "$@"; do
    grep -q " \./${path#/}\$" <<<"$files" || fail "$name lacks $path"
  done
  while read -r mode owner path; do
    [[ $owner == root/root ]] || fail "$name: $path is owned by $owner"
    [[ ${path#.} =~ $allowed ]] || fail "$name holds $path, outside its folders"
    case $path in
      ./usr/bin/*) [[ $mode == -rwxr-xr-x ]] || fail "$name: $path has mode $mode" ;;
      *) [[ $mode == -rw-r--r-- ]] || fail "$name: $path has mode $mode" ;;
    esac
  done <<<"$files"
}

echo "== files"
# Each program that holds the service has the PDF module in lib/<program>/modules/, where it looks.
service_files=(/usr/bin/tessaro-service /lib/systemd/system/tessaro-service.service
  /etc/default/tessaro-service /usr/lib/tessaro-service/modules/libtessaro-pdf.so)
((with_ui)) && service_files+=(/usr/share/tessaro-service/ui/index.html)
# Each package documents itself: the copyright file, the changelog and the program's manual page;
# lintian overrides, where a package has any, go beside them.
package_docs() { # PACKAGE MANUAL-SECTION
  echo "/usr/share/doc/$1/copyright /usr/share/doc/$1/changelog.gz /usr/share/man/man$2/$1.$2.gz"
}
docs_pattern() { echo "/usr/share/doc/$1/(copyright|changelog\.gz)|/usr/share/man/man$2/$1\.$2\.gz|/usr/share/lintian/overrides/$1"; }
service_files+=($(package_docs tessaro-service 8))
expect_files "$service_deb" \
  "^(/usr/bin/tessaro-service|/usr/lib/tessaro-service/modules/libtessaro-pdf\.so|/lib/systemd/system/tessaro-service\.service|/etc/default/tessaro-service|/usr/share/tessaro-service/ui/.+|$(docs_pattern tessaro-service 8))\$" \
  "${service_files[@]}"
icon_sizes=(16 22 24 32 48 64 128 256 512)
if ((with_host)); then
  desktop_files=(/usr/bin/tessaro /usr/share/applications/com.lumo.tessaro.desktop
    /usr/share/metainfo/com.lumo.tessaro.metainfo.xml $(package_docs tessaro 1))
  ((embedded)) && desktop_files+=(/usr/lib/tessaro/modules/libtessaro-pdf.so)
  for s in "${icon_sizes[@]}"; do
    desktop_files+=("/usr/share/icons/hicolor/${s}x${s}/apps/com.lumo.tessaro.png")
  done
  expect_files "$desktop_deb" \
    "^(/usr/bin/tessaro|/usr/lib/tessaro/modules/libtessaro-pdf\.so|/usr/share/applications/com\.lumo\.tessaro\.desktop|/usr/share/icons/hicolor/[0-9]+x[0-9]+/apps/com\.lumo\.tessaro\.png|/usr/share/metainfo/com\.lumo\.tessaro\.metainfo\.xml|$(docs_pattern tessaro 1))\$" \
    "${desktop_files[@]}"
fi

root=$work/root
mkdir -p "$root"
dpkg-deb -x "$service_deb" "$root"
((with_host)) && dpkg-deb -x "$desktop_deb" "$root"

for binary in "$root/usr/bin/"* "$root"/usr/lib/tessaro*/modules/*.so; do
  [[ -f $binary ]] || continue
  if readelf -S "$binary" | grep -qE '\.(debug_info|symtab)\b'; then
    fail "$(basename "$binary") is not stripped"
  fi
done
# The programs open PostgreSQL's client and libcurl on first use, and read PDFs through the
# module: linked, these would be mapped (with the many libraries they bring) at every start.
for binary in "$root/usr/bin/"*; do
  linked=$(readelf -d "$binary" | grep -oE 'NEEDED.*\[(libpq|libcurl|libpoppler)[^]]*\]')
  [[ -z $linked ]] || fail "$(basename "$binary") links $(sed 's/.*\[//; s/\]//' <<<"$linked" | tr '\n' ' ')"
done
if ((with_host)); then
  for s in "${icon_sizes[@]}"; do
    icon=$root/usr/share/icons/hicolor/${s}x${s}/apps/com.lumo.tessaro.png
    [[ -f $icon ]] && ! file -b "$icon" | grep -q "^PNG image data, $s x $s," &&
      fail "icon ${s}x${s} is $(file -b "$icon")"
  done
fi

# --- control files -------------------------------------------------------------------------------
echo "== control files"
control=$work/control
dpkg-deb --control "$service_deb" "$control"
[[ $(cat "$control/conffiles" 2>/dev/null) == /etc/default/tessaro-service ]] ||
  fail "conffiles does not list /etc/default/tessaro-service"
for script in postinst prerm postrm; do
  if [[ ! -x $control/$script ]]; then
    fail "the service package has no executable $script"
  elif ! sh -n "$control/$script"; then
    fail "$script is not valid sh"
  fi
done
[[ -f $control/md5sums ]] || fail "the service package has no md5sums"

# --- the maintainer scripts, run against a scratch root -----------------------------------------
# The system commands they call are stand-ins that log their arguments (getent and adduser keep the
# accounts in a file), so nothing touches this machine's accounts or services; dpkg's DPKG_ROOT
# puts the data folder into the scratch root.
echo "== maintainer scripts"
sys=$work/sys
fakes=$work/fakes
calls=$work/calls.log
mkdir -p "$sys" "$fakes"
: >"$sys/accounts"
: >"$calls"
for command in deb-systemd-helper deb-systemd-invoke systemctl; do
  printf '#!/bin/sh\necho "%s $*" >>"%s"\n' "$command" "$calls" >"$fakes/$command"
done
printf '#!/bin/sh\ngrep -qx "$2" "%s"\n' "$sys/accounts" >"$fakes/getent"
printf '#!/bin/sh\necho "adduser $*" >>"%s"\nfor name; do :; done\necho "$name" >>"%s"\n' \
  "$calls" "$sys/accounts" >"$fakes/adduser"
# The owner is logged rather than set: the account exists only in the stand-ins.
printf '%s\n' '#!/bin/sh' "echo \"install \$*\" >>\"$calls\"" 'mode=755' \
  'while [ $# -gt 1 ]; do' \
  '  case $1 in -m) mode=$2; shift 2 ;; -o | -g) shift 2 ;; *) shift ;; esac' \
  'done' 'mkdir -p "$1" && chmod "$mode" "$1"' >"$fakes/install"
chmod +x "$fakes/"*
maintainer() { # SCRIPT ARGS...
  local script=$1
  shift
  env PATH="$fakes:$PATH" DPKG_ROOT="$sys" sh "$control/$script" "$@" >>"$work/maintainer.log" 2>&1 ||
    fail "$script $* exits with an error: $(tail -3 "$work/maintainer.log")"
}
data=$sys/var/lib/tessaro-service
adduser_calls() { grep -c '^adduser ' "$calls"; }

# A first installation makes a system account and a data folder for it alone.
maintainer postinst configure
[[ $(adduser_calls) == 1 ]] || fail "a first installation calls adduser $(adduser_calls) times"
grep -q '^adduser .*--system.* tessaro-service$' "$calls" ||
  fail "the account is not a system one: $(grep adduser "$calls")"
[[ -d $data && $(stat -c %a "$data") == 750 ]] || fail "no data folder of mode 750 after installing"
grep -q "^install .*-o tessaro-service -g tessaro-service .*$data\$" "$calls" ||
  fail "the data folder is not given to the account: $(grep '^install' "$calls")"
# An upgrade keeps the account and the data folder as they are; so does removing the package.
if [[ -d $data ]]; then
  echo stored >"$data/service.db"
  chmod 700 "$data"
fi
maintainer postinst configure 0.0.1
[[ $(adduser_calls) == 1 ]] || fail "an upgrade calls adduser again"
[[ $(stat -c %a "$data" 2>/dev/null) == 700 ]] || fail "an upgrade changes the data folder"
maintainer prerm remove
maintainer postrm remove
[[ $(cat "$data/service.db" 2>/dev/null) == stored ]] || fail "removing the package loses the data"
# Purging deletes the data; the account stays.
maintainer postrm purge
[[ ! -e $data ]] || fail "purging leaves $data"
grep -qx tessaro-service "$sys/accounts" || fail "purging deletes the account"

# --- the desktop entry and the unit --------------------------------------------------------------
echo "== desktop entry and unit"
if ((with_host)); then
  entry=$root/usr/share/applications/com.lumo.tessaro.desktop
  if ! command -v desktop-file-validate >/dev/null; then
    fail "desktop-file-validate is missing (scripts/install-deps.sh installs desktop-file-utils)"
  elif ! desktop-file-validate "$entry"; then
    fail "the desktop entry does not validate"
  fi
  exec_program=$(sed -n 's/^Exec=\([^ ]*\).*/\1/p' "$entry")
  [[ -x $root/usr/bin/$exec_program ]] || fail "the desktop entry runs '$exec_program', not in the package"
  icon_name=$(sed -n 's/^Icon=//p' "$entry")
  [[ -f $root/usr/share/icons/hicolor/48x48/apps/$icon_name.png ]] ||
    fail "the desktop entry's icon '$icon_name' is not in the package"
fi
if command -v systemd-analyze >/dev/null; then
  # With the unpacked tree as root, so that the binary it runs is checked to be there; the
  # system's own targets and slices join it for the unit's implicit dependencies.
  verify_root=$work/verify-root
  cp -al "$root" "$verify_root"
  cp /lib/systemd/system/*.target /lib/systemd/system/*.slice "$verify_root/lib/systemd/system/"
  if ! systemd-analyze verify --root="$verify_root" /lib/systemd/system/tessaro-service.service \
    >"$work/verify.log" 2>&1 || [[ -s $work/verify.log ]]; then
    cat "$work/verify.log" >&2
    fail "systemd-analyze verify rejects the unit"
  fi
else
  echo "systemd-analyze is not installed: the unit is not verified"
fi

# --- documentation, metainfo and lintian --------------------------------------------------------
echo "== documentation, metainfo and lintian"
for deb in "${debs[@]}"; do
  name=$(dpkg-deb --field "$deb" Package)
  doc=$root/usr/share/doc/$name
  top=$(zcat "$doc/changelog.gz" 2>/dev/null | head -1)
  [[ $top == "tessaro ($version) "* ]] || fail "$name: the changelog's newest entry is '$top', not $version"
  head -1 "$doc/copyright" 2>/dev/null |
    grep -qxF 'Format: https://www.debian.org/doc/packaging-manuals/copyright-format/1.0/' ||
    fail "$name: the copyright file is not in the machine-readable format"
done
# Every npm package the interface may be built from is named, with a license that has a text.
copyright=$root/usr/share/doc/tessaro-service/copyright
node -e '
  const { readFileSync } = require("node:fs");
  const [lockFile, copyrightFile] = process.argv.slice(1);
  const text = readFileSync(copyrightFile, "utf8");
  const paragraphs = text.split(/\n\n/);
  const files = new Set(paragraphs.flatMap((p) => (p.match(/^Files: (.*)$/m) ?? [])[1]?.split(" ") ?? []));
  const texts = new Set(paragraphs.filter((p) => !/^Files:/m.test(p)).map((p) => (p.match(/^License: (.*)$/m) ?? [])[1]).filter(Boolean));
  const lock = JSON.parse(readFileSync(lockFile, "utf8"));
  const missing = Object.entries(lock.packages)
    .filter(([path, e]) => path.startsWith("node_modules/") && !e.dev && !e.devOptional)
    .map(([path]) => path).filter((path) => !files.has(path + "/*"));
  const named = paragraphs.flatMap((p) => (p.match(/^Files:[^]*^License: (.*)$/m) ?? [])[1]?.split(/ (?:and|or) /) ?? []);
  const unexplained = [...new Set(named)].filter((n) => !texts.has(n));
  if (missing.length) console.error("not in the copyright file: " + missing.join(" "));
  if (unexplained.length) console.error("licenses without their text: " + unexplained.join(" "));
  process.exit(missing.length || unexplained.length ? 1 : 0);
' "$repo/package-lock.json" "$copyright" || fail "the copyright file misses packages or license texts"
if ((with_host)); then
  cmp -s "$copyright" "$root/usr/share/doc/tessaro/copyright" || fail "the two packages' copyright files differ"
  metainfo=$root/usr/share/metainfo/com.lumo.tessaro.metainfo.xml
  if ! appstreamcli validate --no-net "$metainfo" >"$work/appstream.log" 2>&1; then
    cat "$work/appstream.log" >&2
    fail "appstreamcli rejects the metainfo"
  fi
  newest=$(grep -m1 -o '<release version="[^"]*"' "$metainfo" | cut -d'"' -f2)
  [[ $newest == "$version" ]] || fail "the metainfo's newest release is '$newest', not $version"
  grep -q "<launchable type=\"desktop-id\">com.lumo.tessaro.desktop</launchable>" "$metainfo" ||
    fail "the metainfo does not launch the packaged desktop entry"
fi
# No error and no warning; what a package answers for on purpose is in its overrides, with why.
for deb in "${debs[@]}"; do
  if ! lintian --fail-on error,warning --no-tag-display-limit "$deb" >"$work/lintian.log" 2>&1; then
    cat "$work/lintian.log" >&2
    fail "lintian finds errors or warnings in $(basename "$deb")"
  fi
done

# --- the unpacked binaries start -----------------------------------------------------------------
# wait_for_line FILE PATTERN SECONDS PID: the first line of FILE matching PATTERN, once it appears.
wait_for_line() {
  local deadline=$((SECONDS + $3)) line
  while ((SECONDS < deadline)); do
    line=$(grep -m1 -E "$2" "$1" 2>/dev/null) && { echo "$line"; return 0; }
    kill -0 "$4" 2>/dev/null || return 1
    sleep 0.2
  done
  return 1
}

echo "== the service starts"
service_args=(--listen 127.0.0.1:0 --data "$work/service-data")
((with_ui)) && service_args+=(--ui "$root/usr/share/tessaro-service/ui")
"$root/usr/bin/tessaro-service" "${service_args[@]}" 2>"$work/service.log" &
service_pid=$!
pids+=("$service_pid")
if listening=$(wait_for_line "$work/service.log" 'listening on http://' 30 "$service_pid"); then
  base=${listening##* }
  # The health call answers through the service core; / serves the packaged interface.
  if ! node -e '
    const [base, ui] = process.argv.slice(1);
    (async () => {
      const health = await fetch(base + "/api/health", { method: "POST" });
      const reply = await health.json();
      if (!health.ok || reply.Status !== 200 || reply.Message !== "ok") throw new Error("health: " + health.status + " " + JSON.stringify(reply));
      if (ui === "1") {
        const page = await fetch(base + "/");
        const text = await page.text();
        if (!page.ok || !text.includes("<div id=\"root\"")) throw new Error("/: " + page.status + " " + text.slice(0, 200));
      }
    })().catch((error) => { console.error(error.message); process.exit(1); });
  ' "$base" "$with_ui"; then
    fail "the packaged service does not answer at $base"
  fi
else
  cat "$work/service.log" >&2
  fail "the packaged service did not start"
fi
kill "$service_pid" 2>/dev/null
wait "$service_pid" 2>/dev/null

if ((with_host)); then
  echo "== the desktop program starts"
  mkdir -p "$work/home"
  # The program's own start-up trace says when the interface has put its first page on screen.
  if ! env HOME="$work/home" XDG_DATA_HOME="$work/home/data" XDG_CACHE_HOME="$work/home/cache" \
    XDG_CONFIG_HOME="$work/home/config" MESA_SHADER_CACHE_DISABLE=true TESSARO_TRACE_STARTUP=1 \
    "$repo/scripts/with-display.sh" bash -c '
      "$1" 2>"$2" &
      program=$!
      for _ in $(seq 600); do
        grep -q "rendered .* ms after start" "$2" && { kill $program; wait $program; exit 0; }
        kill -0 $program 2>/dev/null || exit 1
        sleep 0.1
      done
      kill $program
      exit 1' check "$root/usr/bin/tessaro" "$work/desktop.log"; then
    cat "$work/desktop.log" >&2
    fail "the packaged desktop program did not paint its first page within 60 s"
  fi
fi

if ((failures)); then
  echo "$failures check(s) failed"
  exit 1
fi
echo "packages checked: $(basename "$service_deb")${desktop_deb:+ $(basename "$desktop_deb")}"
