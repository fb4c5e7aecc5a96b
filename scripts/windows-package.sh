#!/usr/bin/env bash
# Packages the Windows build: dovarn-setup-<version>.exe (NSIS, per user, Chinese)
# and dovarn-<version>-portable.zip beside it, in build/windows/package/.
#
# The folder holds dovarn-host.exe, the module ymDovarn.dll, the product's DLLs, the
# DLLs they load (Qt, the C libraries, the compiler's runtime: found by walking the
# programs' imports, so nothing unused comes along), the Qt plug-ins the program uses,
# Qt's Chinese translations and the licences of the bundled libraries.
set -euo pipefail
cd "$(dirname "$0")/.."
repo=$PWD

scripts/windows-deps.sh >/dev/null
# Only the made files' paths go to standard output.
cmake --preset windows >/dev/null
cmake --build --preset windows -j "$(nproc)" --target dovarn-host ymDovarnModule ymCommon ymSkin >&2
bin=$repo/build/windows/bin
deps=$(scripts/windows-deps.sh --print-prefix)
version=$(sed -n 's/^project(ymDovarn VERSION \([0-9.]*\).*/\1/p' CMakeLists.txt)
out=$repo/build/windows/package
stage=$out/dovarn-$version
rm -rf "$out"
mkdir -p "$stage"

# The program, the module and the host DLLs loaded by name, then the plug-ins.
files=(dovarn-host.exe ymDovarn.dll ymCommon.dll ymSkin.dll)
plugins=(platforms/qwindows.dll styles/qwindowsvistastyle.dll sqldrivers/qsqlite.dll
         sqldrivers/qsqlpsql.dll)
for f in "${files[@]}"; do cp "$bin/$f" "$stage/"; done
for p in "${plugins[@]}"; do
  mkdir -p "$stage/$(dirname "$p")"
  cp "$bin/$p" "$stage/$p"
done
# Every DLL those import that the build has in bin/ (the system's own are not there).
queue=("${files[@]}" "${plugins[@]}")
while ((${#queue[@]} > 0)); do
  file=${queue[0]}
  queue=("${queue[@]:1}")
  while read -r imported; do
    # Windows matches DLL names without regard to case (libpq imports as LIBPQ.dll).
    dll=$(find "$bin" -maxdepth 1 -iname "$imported" -printf '%f\n' | head -n1)
    if [[ -n "$dll" && ! -f "$stage/$dll" ]]; then
      cp "$bin/$dll" "$stage/"
      queue+=("$dll")
    fi
  done < <(x86_64-w64-mingw32-objdump -p "$stage/$file" | sed -n 's/^\s*DLL Name: //p')
done
mkdir -p "$stage/translations"
cp "$bin"/translations/*_zh_CN.qm "$stage/translations/"
cp "$bin/qt.conf" "$stage/"

# Licences: the cache's libraries (Debian's copyright files) and the compiler's
# runtime (libstdc++, libgcc, winpthreads).
mkdir -p "$stage/licenses"
cp "$deps"/licenses/* "$stage/licenses/"
# ICU's own licence as well: Debian's summary leaves out the terms of the parts ICU
# takes from others.
cp "$deps"/share/icu/*/LICENSE "$stage/licenses/icu.LICENSE"
cp /usr/share/doc/gcc-mingw-w64-base/copyright "$stage/licenses/gcc-runtime.copyright"
cp /usr/share/doc/mingw-w64-common/copyright "$stage/licenses/mingw-w64.copyright"

# The uninstaller deletes what was installed, file by file, then the emptied folders.
filelist=$out/uninstall-files.nsh
(cd "$stage" &&
   find . -type f -printf '%P\n' | sort | sed 's|/|\\|g; s|.*|  Delete "$INSTDIR\\&"|' &&
   find . -mindepth 1 -type d -printf '%P\n' | sort -r | sed 's|/|\\|g; s|.*|  RMDir "$INSTDIR\\&"|') \
  >"$filelist"

makensis -V2 -DVERSION="$version" -DSTAGE="$stage" -DFILELIST="$filelist" \
  -DOUTFILE="$out/dovarn-setup-$version.exe" packaging/windows/dovarn.nsi >&2
(cd "$out" && zip -qr "dovarn-$version-portable.zip" "dovarn-$version")
echo "$out/dovarn-setup-$version.exe"
echo "$out/dovarn-$version-portable.zip"
