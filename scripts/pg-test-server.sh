# Sourced by test.sh: starts a throw-away PostgreSQL cluster inside the build folder,
# listening only on a Unix socket there, and exports YM_TEST_PG for the server tests.
# Trust authentication on a private socket: no password exists to leak.

pg_bin=$(ls -d /usr/lib/postgresql/*/bin 2>/dev/null | sort -V | tail -n 1)

pg_test_server_start() {
  local dir; dir="$(pwd)/$1"
  [[ -x "$pg_bin/initdb" ]] || { echo "PostgreSQL not found; its tests will be skipped"; return 0; }
  rm -rf "$dir"; mkdir -p "$dir/sock"
  local run=()
  if ((EUID == 0)); then
    chown -R postgres "$dir"
    run=(runuser -u postgres --)
  fi
  "${run[@]}" "$pg_bin/initdb" -D "$dir/data" -U postgres -A trust -E UTF8 --locale=C.UTF-8 >"$dir/initdb.log"
  "${run[@]}" "$pg_bin/pg_ctl" -D "$dir/data" -l "$dir/server.log" -w \
    -o "-k $dir/sock -c listen_addresses='' -p ${YM_PG_PORT:-54329} -c fsync=off" start >/dev/null
  PG_TEST_DIR="$dir"
  PG_TEST_RUN=("${run[@]}")
  export YM_TEST_PG="host=$dir/sock port=${YM_PG_PORT:-54329} dbname=postgres user=postgres"
}

pg_test_server_stop() {
  [[ -n "${PG_TEST_DIR:-}" ]] || return 0
  "${PG_TEST_RUN[@]}" "$pg_bin/pg_ctl" -D "$PG_TEST_DIR/data" -m immediate stop >/dev/null 2>&1 || true
}
