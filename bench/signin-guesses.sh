#!/usr/bin/env bash
# Builds and runs the sign-in guessing figure: how many wrong codes an attacker can try on one
# number in a day, with the sign-in limits and, as the baseline, without them. Arguments go to
# the benchmark (--hours).
set -euo pipefail
cd "$(dirname "$0")/.."
build=${BUILD_DIR:-build}
cmake --build "$build" --target signin-guesses >/dev/null
exec "$build/service/signin-guesses" "$@"
