#!/usr/bin/env bash
# A throw-away PostgreSQL cluster for the tests: scripts/pg-cluster.sh start DIR | stop DIR.
# start makes a cluster in DIR (which must not exist or be empty), run by the postgres user,
# listening on 127.0.0.1 only on a free port with its socket in DIR, and a role that may create
# databases; the connection URL goes to DIR/url and to standard output. stop stops it and
# removes DIR.
set -euo pipefail

usage() {
  echo "usage: $0 start DIR | stop DIR" >&2
  exit 2
}
[ $# -eq 2 ] || usage
action=$1
dir=$2

# The newest server installed (Debian keeps each major version in a folder of its own).
bindir=""
for d in /usr/lib/postgresql/*/bin; do
  [ -x "$d/initdb" ] && bindir=$d
done

as_postgres() {
  if [ "$(id -un)" = postgres ]; then
    "$@"
  elif [ "$(id -u)" -eq 0 ]; then
    runuser -u postgres -- "$@"
  else
    echo "pg-cluster: run this as root or as postgres (the cluster belongs to the postgres user)" >&2
    exit 1
  fi
}

free_port() {
  python3 -c 'import socket; s=socket.socket(); s.bind(("127.0.0.1", 0)); print(s.getsockname()[1]); s.close()'
}

case "$action" in
start)
  [ -n "$bindir" ] || {
    echo "pg-cluster: no PostgreSQL server found under /usr/lib/postgresql (scripts/packages.sh installs it)" >&2
    exit 1
  }
  if [ -e "$dir" ] && [ -n "$(ls -A "$dir")" ]; then
    echo "pg-cluster: $dir is not empty; it was left as it is" >&2
    exit 1
  fi
  mkdir -p "$dir"
  dir=$(cd "$dir" && pwd)
  chown postgres: "$dir" 2>/dev/null || true
  chmod 700 "$dir"
  # Trust on the loopback address only: nobody but this machine reaches the cluster, and it
  # lives as long as one test run.
  as_postgres "$bindir/initdb" -D "$dir/data" -U postgres --auth=trust --encoding=UTF8 --locale=C.UTF-8 \
    >"$dir/initdb.log"
  port=""
  for _ in 1 2 3 4 5; do
    port=$(free_port)
    if as_postgres "$bindir/pg_ctl" -D "$dir/data" -l "$dir/server.log" -w -t 30 \
      -o "-c listen_addresses=127.0.0.1 -p $port -c unix_socket_directories=$dir -c fsync=off" start >/dev/null; then
      break
    fi
    port="" # another program took the port between the choice and the start
  done
  [ -n "$port" ] || {
    echo "pg-cluster: the server did not start (see $dir/server.log)" >&2
    exit 1
  }
  psql=("$bindir/psql" -h "$dir" -p "$port" -U postgres -d postgres -v ON_ERROR_STOP=1 -qAt)
  as_postgres "${psql[@]}" -c "CREATE ROLE motavek_test LOGIN CREATEDB"
  # Turkish order and folding need ICU in the server.
  if [ "$(as_postgres "${psql[@]}" -c "SELECT count(*) FROM pg_collation WHERE collname = 'tr-x-icu'")" != 1 ]; then
    echo "pg-cluster: the server has no ICU collation tr-x-icu" >&2
    as_postgres "$bindir/pg_ctl" -D "$dir/data" -m immediate stop >/dev/null || true
    exit 1
  fi
  url="postgresql://motavek_test@127.0.0.1:$port/postgres"
  echo "$url" >"$dir/url"
  chmod 644 "$dir/url"
  echo "$url"
  ;;
stop)
  [ -d "$dir" ] || exit 0
  if [ -f "$dir/data/postmaster.pid" ] && [ -n "$bindir" ]; then
    as_postgres "$bindir/pg_ctl" -D "$dir/data" -m fast -w stop >/dev/null || true
  fi
  rm -rf "$dir"
  ;;
*)
  usage
  ;;
esac
