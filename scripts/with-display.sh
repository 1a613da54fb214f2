#!/usr/bin/env bash
# Runs a command under a private virtual display with a window manager (maximise and minimise
# need one), and stops both afterwards.
set -uo pipefail
for n in $(seq 90 140); do
  [[ -e /tmp/.X11-unix/X$n || -e /tmp/.X$n-lock ]] || { display=":$n"; break; }
done
Xvfb "$display" -screen 0 1600x1000x24 -nolisten tcp >/dev/null 2>&1 &
xvfb_pid=$!
for _ in $(seq 50); do [[ -e /tmp/.X11-unix/X${display#:} ]] && break; sleep 0.1; done
export DISPLAY=$display NO_AT_BRIDGE=1
openbox >/dev/null 2>&1 &
wm_pid=$!
sleep 0.3
"$@"
rc=$?
kill "$wm_pid" "$xvfb_pid" 2>/dev/null
wait 2>/dev/null
exit $rc
