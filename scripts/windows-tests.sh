#!/usr/bin/env bash
# The Windows part of the test suite: cross-compiles ymrt, its tests and the rowset
# tool with MinGW-w64 (preset "windows") and runs the tests under Wine. A build
# failure or a failing test fails; only a Wine that cannot start skips the run, with
# a line that says so.
set -euo pipefail
cd "$(dirname "$0")/.."

scripts/deps.sh --tests

# pugixml for Windows is compiled from Debian's source package.
src=build/windows-src/pugixml
if [[ ! -f "$src/src/pugixml.cpp" ]]; then
  mkdir -p build/windows-src
  fetch=$(mktemp -d build/windows-src/fetch.XXXXXX)
  (cd "$fetch" && apt-get source -qq pugixml >/dev/null)
  rm -rf "$src"
  mv "$fetch"/pugixml-*/ "$src"
  rm -rf "$fetch"
fi

cmake --preset windows >/dev/null
cmake --build --preset windows -j "$(nproc)"

# The test preset's Wine settings, for the start check and the clean-up. The tests
# run on a Chinese system, as the users' is: the system's own texts come in Chinese.
export WINEPREFIX="$PWD/build/windows/wine" WINEDEBUG=-all WINEDLLOVERRIDES="mscoree,mshtml="
export LANG=zh_CN.UTF-8
wine=$(command -v wine64 || command -v wine || echo /usr/lib/wine/wine64)
wineserver=$(command -v wineserver || echo /usr/lib/wine/wineserver)
# Wine's server keeps its socket in a folder under TMPDIR: a short one of this run,
# removed with the server at the end.
TMPDIR=$(mktemp -d /tmp/ymwine.XXXXXX)
export TMPDIR
trap '"$wineserver" -k 2>/dev/null || true; rm -rf "$TMPDIR"' EXIT

if ! reason=$(timeout 300 "$wine" cmd.exe /c exit 0 2>&1); then
  echo "SKIPPED: the Windows tests did not run, Wine cannot start: ${reason:-no output}" >&2
  exit 0
fi
ctest --preset windows
