# Sourced by test.sh: starts a throw-away PostgreSQL cluster and exports YM_TEST_PG for
# the server tests. The cluster lives in a temporary folder of its own (the postgres
# user must be able to enter it, which a checkout under /root or a private folder
# does not allow), listens only on a Unix socket there, on a free port unless
# YM_PG_PORT names one, so that two runs on one machine never meet. Trust
# authentication on a private socket: no password exists to leak.
#
#   pg_test_server_start [NAME]   NAME becomes part of the folder's name
#   pg_test_server_stop           stops the cluster and removes its folder

pg_bin=$(ls -d /usr/lib/postgresql/*/bin 2>/dev/null | sort -V | tail -n 1)

# A TCP port nothing listens on now. The cluster listens on its own socket only, but a
# port of its own keeps its shared-memory keys and log lines apart from other runs.
pg_free_port() {
  python3 -c 'import socket; s = socket.socket(); s.bind(("127.0.0.1", 0)); print(s.getsockname()[1])'
}

pg_test_server_start() {
  [[ -x "$pg_bin/initdb" ]] || { echo "PostgreSQL not found; its tests will be skipped"; return 0; }
  local name; name=$(basename "${1:-pg}")
  local dir; dir=$(mktemp -d "${TMPDIR:-/tmp}/ym-$name.XXXXXX") || return 1
  mkdir "$dir/sock"
  local run=()
  if ((EUID == 0)); then
    chown -R postgres "$dir"
    run=(runuser -u postgres --)
  fi
  local port="${YM_PG_PORT:-$(pg_free_port)}"
  PG_TEST_DIR="$dir"
  PG_TEST_RUN=("${run[@]}")
  if ! (cd "$dir" && "${run[@]}" "$pg_bin/initdb" -D "$dir/data" -U postgres -A trust -E UTF8 \
          --locale=C.UTF-8 >"$dir/initdb.log" 2>&1); then
    echo "initdb failed:"; cat "$dir/initdb.log"; pg_test_server_stop; return 1
  fi
  if ! (cd "$dir" && "${run[@]}" "$pg_bin/pg_ctl" -D "$dir/data" -l "$dir/server.log" -w \
          -o "-k $dir/sock -c listen_addresses='' -p $port -c fsync=off" start >/dev/null); then
    echo "PostgreSQL did not start:"; cat "$dir/server.log"; pg_test_server_stop; return 1
  fi
  export YM_TEST_PG="host=$dir/sock port=$port dbname=postgres user=postgres"
}

pg_test_server_stop() {
  [[ -n "${PG_TEST_DIR:-}" ]] || return 0
  if [[ -f "$PG_TEST_DIR/data/postmaster.pid" ]]; then
    (cd "$PG_TEST_DIR" && "${PG_TEST_RUN[@]}" "$pg_bin/pg_ctl" -D "$PG_TEST_DIR/data" \
       -m immediate stop >/dev/null 2>&1) || true
  fi
  rm -rf "$PG_TEST_DIR"
  unset PG_TEST_DIR YM_TEST_PG
}
