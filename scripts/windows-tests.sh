#!/usr/bin/env bash
# The Windows part of the test suite. Cross-compiles every layer, the tools and the
# tests with MinGW-w64 (preset "windows", on Qt and the C libraries that
# scripts/windows-deps.sh builds into its cache when they are missing) and runs, under
# Wine on a Chinese system (LANG=zh_CN.UTF-8) in a fresh Wine prefix:
#   - the whole CTest suite of the Windows build;
#   - dovarn-host.exe on a fresh database: its window's screenshot, an export and a
#     printed PDF, read back here on the Linux side (openpyxl, pdftotext);
#   - dovarn-host.exe with the windows platform plug-in in Xvfb, opened and closed;
#   - the installer (scripts/windows-package.sh): a silent install into a prefix of its
#     own, the installed program's checks, a silent uninstall.
# A build failure or a failing check fails; only a Wine that cannot start skips the
# run, with a line that says so.
set -euo pipefail
cd "$(dirname "$0")/.."
repo=$PWD

scripts/deps.sh --tests
scripts/windows-deps.sh >/dev/null

cmake --preset windows >/dev/null
cmake --build --preset windows -j "$(nproc)"
bin=$repo/build/windows/bin

# The test preset's Wine settings. A fresh prefix for every run: nothing a former run
# left (registry, files) counts. The tests run on a Chinese system, as the users'
# is: the system's own texts come in Chinese, the ANSI code page is 936.
export WINEPREFIX="$repo/build/windows/wine" WINEDEBUG=-all WINEDLLOVERRIDES="mscoree,mshtml="
export LANG=zh_CN.UTF-8
# The Linux test server listens on a Unix socket only, which no Windows program
# reaches: the Windows tests run without it (their PostgreSQL cases say so).
unset YM_TEST_PG
rm -rf "$WINEPREFIX"
source scripts/wine-prefix.sh
# Wine's server keeps its socket in a folder under TMPDIR: a short one of this run,
# removed with the server at the end.
TMPDIR=$(mktemp -d /tmp/ymwine.XXXXXX)
export TMPDIR
bridge=""
cleanup() {
  [[ -z "$bridge" ]] || kill "$bridge" 2>/dev/null || true
  "$wineserver" -k 2>/dev/null || true
  rm -rf "$TMPDIR"
}
trap cleanup EXIT

if ! reason=$(timeout 300 "$wine" cmd.exe /c exit 0 2>&1); then
  echo "SKIPPED: the Windows tests did not run, Wine cannot start: ${reason:-no output}" >&2
  exit 0
fi
wine_prefix_fonts

# The tests read back their workbooks and PDFs with Linux programs, through the
# bridge (tests/support/readback.h); Wine's drive Z: is the Linux root.
readback=$TMPDIR/readback
mkdir -p "$readback"
scripts/windows-readback.py "$readback" "$WINEPREFIX" "$repo" &
bridge=$!
export YM_READBACK_DIR="Z:${readback//\//\\}"
# The preset's environment reaches the programs through Wine's WINE-prefixed names
# (Wine passes no QT_ variable of its own). Qt's regular expressions run without their
# JIT there, as dovarn-host.exe runs them (app/main.cpp): its thread-local stack
# crashes a thread that ends under MinGW's emulated TLS.
ctest --preset windows

scripts/windows-host-checks.sh "$bin"

# The installer: made, installed silently into a prefix of its own, the installed
# program checked, uninstalled.
setup=$(scripts/windows-package.sh | head -n1)
scripts/windows-install-checks.sh "$setup"
