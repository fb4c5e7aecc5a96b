#!/usr/bin/env bash
# The installer as a user runs it, under Wine in a prefix of its own: a silent
# install (/S), per user; the Start-menu entry; the installed program's checks
# (scripts/windows-host-checks.sh on the installed folder, the window among them) and
# its default database under %APPDATA%; a silent uninstall that removes the program
# and keeps the user's database.
#
#   scripts/windows-install-checks.sh SETUP.exe
set -euo pipefail
cd "$(dirname "$0")/.."
repo=$PWD
setup=$(realpath "$1")
source scripts/wine-prefix.sh
fail() { echo "windows-install-checks: $*" >&2; exit 1; }

export WINEPREFIX="$repo/build/windows/wine-install" WINEDEBUG=-all WINEDLLOVERRIDES="mscoree,mshtml="
export LANG=zh_CN.UTF-8
rm -rf "$WINEPREFIX"
# This prefix's Wine server ends with the checks, whichever way they end.
trap '"$wineserver" -k 2>/dev/null || true' EXIT
"$wine" cmd.exe /c exit 0 >/dev/null 2>&1
wine_prefix_fonts

user_dir=$(find "$WINEPREFIX/drive_c/users" -mindepth 1 -maxdepth 1 -type d ! -name Public | head -n1)
installed="$user_dir/AppData/Local/Programs/dovarn"
shortcut="$user_dir/AppData/Roaming/Microsoft/Windows/Start Menu/Programs/债券违约公告.lnk"
database="$user_dir/AppData/Roaming/dovarn/dovarn.sqlite"

echo "Windows installer: silent install"
"$wine" "$setup" /S
"$wineserver" -w
[[ -f "$installed/dovarn-host.exe" && -f "$installed/ymDovarn.dll" ]] ||
  fail "nothing installed in $installed"
[[ -f "$shortcut" ]] || fail "no Start-menu entry: $shortcut"

echo "Windows installer: the installed program"
scripts/windows-host-checks.sh "$installed" "$repo/build/windows/install-checks"
# The default database: created under %APPDATA% on the first start (the installed
# platform plug-in, windows, with no display: Wine draws the window nowhere).
"$wine" "$installed/dovarn-host.exe" \
  --screenshot "Z:${repo//\//\\}\\build\\windows\\install-checks\\default.png" ||
  fail "the installed program failed on its default database"
[[ -f "$database" ]] || fail "no database under %APPDATA%: $database"

echo "Windows installer: silent uninstall keeps the user's database"
"$wine" "$installed/uninstall.exe" /S
"$wineserver" -w
sleep 2 # the uninstaller runs on from a copy of itself
"$wineserver" -w
[[ ! -e "$installed" ]] || fail "the uninstaller left $(find "$installed" | head -n5)"
[[ ! -f "$shortcut" ]] || fail "the uninstaller left the Start-menu entry"
[[ -f "$database" ]] || fail "the uninstaller removed the user's database"
echo "Windows installer: all checks passed"
