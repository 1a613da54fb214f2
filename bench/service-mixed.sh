#!/usr/bin/env bash
# Builds and runs the mixed-load benchmark of the whole service program: SQLite with one process,
# PostgreSQL with one and with two processes, on a throw-away PostgreSQL cluster of its own that
# is stopped and removed on exit. Arguments go to the benchmark (--seconds, --warmup, --users,
# --clients-per-user).
set -euo pipefail
cd "$(dirname "$0")/.."
build=${BUILD_DIR:-build}
cmake --build "$build" --target tessaro-service service-mixed >/dev/null
state=$(mktemp -d /tmp/tessaro-mixed-cluster.XXXXXX)
trap 'service/tests/postgres_cluster.sh stop "$state/cluster"; rm -rf "$state"' EXIT
service/tests/postgres_cluster.sh start "$state/cluster"
"$build/service/service-mixed" --service "$build/service/tessaro-service" \
  --postgres "$(cat "$state/cluster.url")" "$@"
