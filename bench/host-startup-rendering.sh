#!/usr/bin/env bash
# The web view's rendering modes side by side, on a bare view showing a long conversation-like page
# under Xvfb: whether a snapshot of the view finishes (WebDriver screenshots need one), PSS once
# idle, frame intervals while scrolling by script and by wheel, and each key's time from input to
# the frame after it while typing into the page. Modes alternate run by run.
#   bench/host-startup-rendering.sh [runs]      (2 by default); BENCH_BUSY_PAGE=1 keeps the page's
#                                               own thread busy 30 ms in every 50 ms throughout
set -euo pipefail
cd "$(dirname "$0")/.."
out=${BENCH_BUILD_DIR:-build-bench}
mkdir -p "$out"
probe=$out/render_modes
if [[ ! -x $probe || bench/baseline/render_modes.cpp -nt $probe ]]; then
  g++ -std=c++20 -O2 bench/baseline/render_modes.cpp -o "$probe" \
    $(pkg-config --cflags --libs gtk+-3.0 webkit2gtk-4.1)
fi

modes=(
  "compositing, DMA-BUF renderer (default)|"
  "compositing, DMA-BUF renderer on shared memory|WEBKIT_DMABUF_RENDERER_FORCE_SHM=1"
  "no compositing (acceleration policy never)|never"
  "no DMA-BUF renderer|WEBKIT_DISABLE_DMABUF_RENDERER=1"
  "compositing, tiles painted by Skia on the CPU|WEBKIT_SKIA_ENABLE_CPU_RENDERING=1"
)
export probe runs=${1:-2}
exec ./scripts/with-display.sh bash -c '
  for ((run = 1; run <= runs; run++)); do
    for mode in "${@}"; do
      name=${mode%%|*} setting=${mode#*|}
      echo "== $name, run $run"
      case $setting in
        never) NO_AT_BRIDGE=1 "$probe" never ;;
        "") NO_AT_BRIDGE=1 "$probe" ;;
        *) env NO_AT_BRIDGE=1 "$setting" "$probe" ;;
      esac 2>/dev/null
    done
  done' modes "${modes[@]}"
