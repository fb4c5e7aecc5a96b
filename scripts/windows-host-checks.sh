#!/usr/bin/env bash
# dovarn-host.exe as a Windows user meets it, under Wine (the caller's WINEPREFIX,
# LANG and TMPDIR): paths with Chinese characters and spaces for the database and the
# files written, a Chinese argument to "call", the window on the windows platform
# plug-in in Xvfb. What the program writes is read back here on the Linux side.
#
#   scripts/windows-host-checks.sh BIN [OUT]
#
# BIN holds dovarn-host.exe (the build's bin/ or an installed folder); OUT (default
# build/windows/host-checks) receives the files, the screenshot among them.
set -euo pipefail
cd "$(dirname "$0")/.."
repo=$PWD
bin=$(cd "$1" && pwd)
out=${2:-$repo/build/windows/host-checks}
wine=$(command -v wine64 || command -v wine || echo /usr/lib/wine/wine64)

# Wine's drive Z: is the Linux root.
windows_path() { printf 'Z:%s' "${1//\//\\}"; }
fail() { echo "windows-host-checks: $*" >&2; exit 1; }

rm -rf "$out"
folder="$out/数据 目录"
mkdir -p "$folder"
database=$(windows_path "$folder/债券 违约.sqlite")
host() { "$wine" "$bin/dovarn-host.exe" "$@"; }

# An X server of this run, with a window manager that closes windows as a user does.
display_file=$(mktemp)
Xvfb -displayfd 3 -screen 0 1280x900x24 -nolisten tcp 3>"$display_file" 2>/dev/null &
xvfb=$!
openbox_pid=""
trap 'kill $openbox_pid $xvfb 2>/dev/null || true; rm -f "$display_file"' EXIT
for _ in $(seq 100); do [[ -s "$display_file" ]] && break; sleep 0.1; done
DISPLAY=:$(head -n1 "$display_file")
export DISPLAY
openbox >/dev/null 2>&1 &
openbox_pid=$!
unset QT_QPA_PLATFORM # the windows platform plug-in, as on a desktop

echo "Windows host: screenshot of a fresh database"
host --database "$database" --screenshot "$(windows_path "$out/窗口.png")" ||
  fail "--screenshot failed"
[[ -s "$out/窗口.png" ]] || fail "no screenshot written"

echo "Windows host: the module loaded from a folder with Chinese characters and spaces"
mkdir -p "$out/模块 目录"
cp "$bin/ymDovarn.dll" "$out/模块 目录/"
host --database "$database" --module "$(windows_path "$out/模块 目录/ymDovarn.dll")" \
  --screenshot "$(windows_path "$out/模块.png")" || fail "the module did not load from $out/模块 目录"
[[ -s "$out/模块.png" ]] || fail "no screenshot with the module from $out/模块 目录"

echo "Windows host: call with a Chinese argument (the database's path)"
calls=$(host call --database "$database" --user admin ymDovarn_List \
  '<Params ywlb="1" Sclb="0" dtpBegin="2000-01-01" dtpEnd="2099-12-31"/>') ||
  fail "call failed: $calls"
grep -q '^status=[0-9]' <<<"$calls" || fail "call printed no status: $calls"
# The path arrived whole: the call opened the screenshot's database, made no other.
databases=$(find "$folder" -name '*.sqlite' -printf '%f\n')
[[ "$databases" == "债券 违约.sqlite" ]] || fail "databases in $folder: $databases"

echo "Windows host: export to a Chinese file name, read back with openpyxl"
host export --database "$database" --market 0 --from 2000-01-01 --to 2099-12-31 \
  "$(windows_path "$folder/导出 列表.xlsx")" || fail "export failed"
/usr/bin/python3 - "$folder/导出 列表.xlsx" "$repo/tests/report/read_xlsx.py" <<'EOF'
import json, subprocess, sys
book = json.loads(subprocess.run([sys.executable, sys.argv[2], sys.argv[1]], check=True,
                                 capture_output=True).stdout)
rows = book["rows"]
# The title, the line naming the market and the dates, the column titles, the rows.
assert rows[0][0]["v"] == "债券违约公告", rows[0]
assert rows[1][0]["v"].startswith("市场：<全部>"), rows[1]
assert rows[2][9]["v"] == "应付本息额", rows[2]
assert len(rows) > 3, "no records in the workbook"
EOF

echo "Windows host: print --pdf to a Chinese file name, read back with pdftotext"
host print --database "$database" --market 0 --from 2000-01-01 --to 2099-12-31 \
  --pdf "$(windows_path "$folder/打印 列表.pdf")" || fail "print failed"
# On the windows platform plug-in Wine also offers the Linux system's fonts, and some
# of the report's characters are drawn in one that maps the Kangxi radicals to the
# ideographs' glyphs (Noto Serif CJK): the PDF's text then holds "⾦" for "金" though
# the page shows 金. Until the report keeps to a font without that mapping there too,
# the radicals read as their ideographs (NFKC), nothing else changes.
radicals_as_ideographs='
import sys, unicodedata
print("".join(unicodedata.normalize("NFKC", c) if 0x2E80 <= ord(c) <= 0x2FDF else c
              for c in sys.stdin.read()))'
text=$(pdftotext -f 1 -l 1 "$folder/打印 列表.pdf" - | /usr/bin/python3 -c "$radicals_as_ideographs")
for expected in "债券违约公告" "违约日期：2000-01-01 至 2099-12-31" "应付本息额"; do
  grep -qF "$expected" <<<"$text" || fail "the PDF lacks \"$expected\": $text"
done

echo "Windows host: the window opened and closed in Xvfb"
host --database "$database" &
window_host=$!
window=""
for _ in $(seq 300); do
  window=$(xdotool search --name "债券违约公告" 2>/dev/null | head -n1 || true)
  [[ -n "$window" ]] && break
  sleep 0.2
done
if [[ -z "$window" ]]; then
  kill "$window_host" 2>/dev/null || true
  fail "the window did not appear"
fi
sleep 2 # the list loads
import -window root "$out/桌面.png" 2>/dev/null || true
xdotool windowactivate --sync "$window" key --clearmodifiers alt+F4
status=0
wait "$window_host" || status=$?
((status == 0)) || fail "the host exited with $status after its window was closed"
echo "Windows host: all checks passed ($out)"
