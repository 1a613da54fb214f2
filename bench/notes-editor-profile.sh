#!/usr/bin/env bash
# Where the notes editor's time goes with the large benchmark document: CPU profiles of opening
# it and of typing 60 keys in it (a space every tenth), summed by function (self and total), the
# saves sent while typing, each key's latency, and the profile of every key slower than 500 ms.
# Before those: the files fetched around the first open (the editor's scripts arrive from the
# service when the section first shows), and a second open under a Chromium trace summed per
# thread and, on the page's main thread, by kind of work (script, style, layout, paint, GC); the
# trace and the open's CPU profile are written to the temporary folder for DevTools.
# Build the interface without minifying to read the names:
#   npx vite build --minify false --outDir dist-profile
#   TESSARO_UI_DIR=dist-profile bench/notes-editor-profile.sh
set -euo pipefail
cd "$(dirname "$0")/.."
exec npx vitest run -c bench/notes-editor-profile.vitest.config.ts
