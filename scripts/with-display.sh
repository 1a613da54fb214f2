#!/usr/bin/env bash
# Runs a command under a private virtual display with a window manager (maximise and minimise
# need one), and stops both afterwards, also when interrupted.
set -uo pipefail
display=""
for n in $(seq 90 140); do
  [[ -e /tmp/.X11-unix/X$n || -e /tmp/.X$n-lock ]] || { display=":$n"; break; }
done
if [[ -z "$display" ]]; then
  echo "with-display: no free display number between :90 and :140 (stale /tmp/.X*-lock files?)" >&2
  exit 1
fi

pids=()
cleanup() {
  ((${#pids[@]})) && kill "${pids[@]}" 2>/dev/null
  wait 2>/dev/null
}
trap cleanup EXIT
trap 'exit 130' INT
trap 'exit 143' TERM

Xvfb "$display" -screen 0 1600x1000x24 -nolisten tcp >/dev/null 2>&1 &
pids+=($!)
for _ in $(seq 50); do [[ -e /tmp/.X11-unix/X${display#:} ]] && break; sleep 0.1; done
if [[ ! -e /tmp/.X11-unix/X${display#:} ]]; then
  echo "with-display: Xvfb did not start on $display" >&2
  exit 1
fi
export DISPLAY=$display NO_AT_BRIDGE=1
openbox >/dev/null 2>&1 &
pids+=($!)
sleep 0.3
# In the background so that an interrupt is handled at once, not after the command ends.
"$@" &
command_pid=$!
pids=("$command_pid" "${pids[@]}")
wait "$command_pid"
