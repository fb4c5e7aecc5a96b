#!/usr/bin/env bash
# Builds and runs the whole test suite: the formatting check, the fuzzers for a
# bounded time, then every test in the release and the sanitizer builds, and checks
# that the tests left no shared appearance block behind. Exits non-zero on any
# failure.
set -euo pipefail
cd "$(dirname "$0")/.."

scripts/deps.sh --tests
scripts/check-format.sh

jobs=$(nproc)
for preset in fuzz release asan; do
  cmake --preset "$preset" >/dev/null
  cmake --build --preset "$preset" -j "$jobs"
done

# A throw-away PostgreSQL server for the server tests on their second backend.
source scripts/pg-test-server.sh
trap pg_test_server_stop EXIT
pg_test_server_start build/pg

# The appearance blocks (POSIX shared memory) there before the tests: whoever
# creates a block removes it, so the tests must leave no new one.
blocks() { find /dev/shm -maxdepth 1 -name 'GlobalMemoryVariantOf*' -printf '%f\n' | sort; }
blocks_before=$(blocks)

# Fuzzers first, so the run ends with the test summaries.
ctest --preset fuzz
ctest --preset release -j "$jobs"
ctest --preset asan -j "$jobs"

left=$(comm -13 <(echo "$blocks_before") <(blocks))
if [[ -n "$left" ]]; then
  echo "The tests left shared memory blocks in /dev/shm:" >&2
  echo "$left" >&2
  exit 1
fi

# The runtime cross-compiled for Windows, its tests under Wine.
scripts/windows-tests.sh
