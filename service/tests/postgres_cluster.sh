#!/usr/bin/env bash
# start|stop STATE: a throw-away PostgreSQL cluster for the service's tests, on a loopback port.
# start writes the address of its database to STATE.url and the cluster's folder to STATE.dir;
# stop ends the server and removes the folder. initdb and the server refuse to run as root, so
# under root they run as the postgres user the Debian package creates.
set -euo pipefail
action=${1:?start or stop}
state=${2:?state file prefix}

bin=$(ls -d /usr/lib/postgresql/*/bin 2>/dev/null | sort -V | tail -1)
[[ -x "$bin/initdb" ]] || { echo "no PostgreSQL server programs under /usr/lib/postgresql" >&2; exit 1; }

as_owner=()
if [[ $(id -u) -eq 0 ]]; then
  getent passwd postgres >/dev/null || { echo "running as root and there is no postgres user" >&2; exit 1; }
  as_owner=(runuser -u postgres --)
fi

case $action in
start)
  "$0" stop "$state" 2>/dev/null || true
  folder=$(mktemp -d /tmp/tessaro-postgres.XXXXXX)
  [[ ${#as_owner[@]} -eq 0 ]] || chown postgres "$folder"
  echo "$folder" >"$state.dir"
  "${as_owner[@]}" "$bin/initdb" -D "$folder/data" -U tessaro --auth=trust -E UTF8 \
    --locale=C.UTF-8 >"$folder/initdb.log" 2>&1 || { cat "$folder/initdb.log" >&2; exit 1; }
  # A free port: another cluster or program may hold the one tried, so try a few.
  for _ in 1 2 3 4 5 6 7 8 9 10; do
    port=$((20000 + RANDOM % 40000))
    if "${as_owner[@]}" "$bin/pg_ctl" -D "$folder/data" -l "$folder/server.log" -w -t 30 \
      -o "-p $port -k $folder -c listen_addresses=127.0.0.1 -c fsync=off -c max_connections=200" \
      start >/dev/null; then
      echo "postgresql://tessaro@127.0.0.1:$port/postgres" >"$state.url"
      exit 0
    fi
  done
  cat "$folder/server.log" >&2
  exit 1
  ;;
stop)
  [[ -f "$state.dir" ]] || exit 0
  folder=$(cat "$state.dir")
  if [[ -d "$folder/data" ]]; then
    "${as_owner[@]}" "$bin/pg_ctl" -D "$folder/data" -m immediate stop >/dev/null 2>&1 || true
  fi
  rm -rf "$folder" "$state.dir" "$state.url"
  ;;
*)
  echo "usage: $0 start|stop STATE" >&2
  exit 2
  ;;
esac
