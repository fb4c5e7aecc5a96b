#!/usr/bin/env bash
# Builds and runs the whole test suite: the fuzzers for a bounded time, then every
# test in the release and the sanitizer builds. Exits non-zero on any failure.
set -euo pipefail
cd "$(dirname "$0")/.."

scripts/deps.sh --tests

jobs=$(nproc)
for preset in fuzz release asan; do
  cmake --preset "$preset" >/dev/null
  cmake --build --preset "$preset" -j "$jobs"
done

# A throw-away PostgreSQL server for the server tests on their second backend.
source scripts/pg-test-server.sh
trap pg_test_server_stop EXIT
pg_test_server_start build/pg

# Fuzzers first, so the run ends with the test summaries.
ctest --preset fuzz
ctest --preset release -j "$jobs"
ctest --preset asan -j "$jobs"

# The runtime cross-compiled for Windows, its tests under Wine.
scripts/windows-tests.sh
