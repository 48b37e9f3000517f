#!/usr/bin/env bash
# A private PostgreSQL cluster that can be stopped and started again on the
# same port (the database "going away and coming back").
#   pg-private.sh start DIR PORT   initdb into DIR if needed, start on PORT
#   pg-private.sh stop DIR         fast stop
# PostgreSQL refuses to run as root, so as root the cluster runs as "postgres".
set -euo pipefail
cmd=${1:?start|stop}
dir=${2:?cluster folder}
bindir=$(ls -d /usr/lib/postgresql/*/bin 2>/dev/null | sort -V | tail -n 1)
[ -x "$bindir/initdb" ] || { echo "pg-private: PostgreSQL server binaries not found" >&2; exit 3; }
as_owner() {
  if [ "$(id -u)" -eq 0 ]; then runuser -u postgres -- "$@"; else "$@"; fi
}
case "$cmd" in
start)
  port=${3:?port}
  mkdir -p "$dir"
  [ "$(id -u)" -eq 0 ] && chown postgres: "$dir"
  if [ ! -f "$dir/data/PG_VERSION" ]; then
    as_owner "$bindir/initdb" -D "$dir/data" -U postgres -A trust -E UTF8 --no-locale >"$dir/initdb.log" 2>&1
  fi
  as_owner "$bindir/pg_ctl" -D "$dir/data" -l "$dir/server.log" -w -t 60 \
    -o "-p $port -k $dir -c listen_addresses=127.0.0.1 -c fsync=off" start >/dev/null
  ;;
stop)
  [ -f "$dir/data/postmaster.pid" ] && as_owner "$bindir/pg_ctl" -D "$dir/data" -m fast -w stop >/dev/null || true
  ;;
*) echo "usage: pg-private.sh start DIR PORT | stop DIR" >&2; exit 2 ;;
esac
