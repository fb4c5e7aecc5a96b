#!/usr/bin/env bash
# Prepares what the Windows build links: Qt 6 and the C libraries, cross-compiled with
# MinGW-w64 (POSIX threads) from Debian's own source packages, into a cache outside
# the checkout:
#
#   ${DOVARN_CACHE:-~/.cache/dovarn}/windows-<key>/
#
# The key is a hash of the source packages' versions, the toolchain's versions and
# this recipe's revision, so an upgrade of any of them builds a new cache beside the
# old one. A cache is built in a temporary folder and renamed when complete; a
# cache whose file list differs from the one written at its completion (damaged,
# half deleted) is removed and built again.
#
#   scripts/windows-deps.sh               builds the cache when needed, prints its path
#   scripts/windows-deps.sh --print-prefix prints the path of a complete cache, or fails
#
# Needs the packages of scripts/deps.sh --tests (deb-src, MinGW-w64, dpkg-dev) and
# about 2,500 CPU-seconds for a build of Qt (and 500 for ICU).
set -euo pipefail
repo=$(cd "$(dirname "$0")/.." && pwd)

# Raise when a change below changes what the cache holds.
recipe=3
triple=x86_64-w64-mingw32
toolchain_file=$repo/cmake/mingw-w64-x86_64.cmake
# Source packages, built in this order (Qt after the C libraries: its SQL drivers link
# sqlite3 and libpq; Qt Charts, for the statistics' charts, on Qt). A library joins the
# cache by its name here and a build_<name> function; that changes the key, so the next
# run builds a new cache.
sources=(pugixml expat sqlite3 postgresql-15 libxlsxwriter libzip icu qt6-base qt6-charts)
# Debian packages whose files are used as they are: zlib for Windows (libxlsxwriter,
# libzip) and Qt's Chinese translations (architecture all).
binaries=(libz-mingw-w64-dev qt6-translations-l10n qt6-base-dev-tools)

source_version() {
  apt-cache showsrc --only-source "$1" 2>/dev/null | awk '/^Version:/ {print $2}' | sort -V | tail -n1
}
installed_version() { dpkg-query -W -f='${Version}' "$1" 2>/dev/null; }

key_text() {
  echo "recipe=$recipe"
  local p v
  for p in "${sources[@]}"; do
    v=$(source_version "$p")
    [[ -n "$v" ]] || { echo "No source package $p: run scripts/deps.sh --tests (deb-src)" >&2; exit 1; }
    echo "$p=$v"
  done
  for p in "${binaries[@]}" g++-mingw-w64-x86-64-posix mingw-w64-x86-64-dev; do
    v=$(installed_version "$p")
    [[ -n "$v" ]] || { echo "Package $p is not installed: run scripts/deps.sh --tests" >&2; exit 1; }
    echo "$p=$v"
  done
}

cache_root=${DOVARN_CACHE:-${XDG_CACHE_HOME:-$HOME/.cache}/dovarn}
key=$(key_text | sha256sum | cut -c1-16)
prefix=$cache_root/windows-$key
manifest=.dovarn-manifest

file_list() { (cd "$1" && find . -path "./$manifest" -prune -o -type f -printf '%P %s\n' | LC_ALL=C sort); }
complete() { [[ -f "$1/$manifest" ]] && cmp -s "$1/$manifest" <(file_list "$1"); }

if [[ "${1:-}" == "--print-prefix" ]]; then
  complete "$prefix" || exit 1
  echo "$prefix"
  exit 0
fi

mkdir -p "$cache_root"
exec 9>"$cache_root/windows-$key.lock"
flock 9 # one build of a key at a time; a second caller waits and reuses it
if complete "$prefix"; then
  echo "$prefix"
  exit 0
fi
if [[ -e "$prefix" ]]; then
  echo "The cache $prefix is incomplete or damaged: building it again" >&2
  rm -rf "$prefix"
fi

# Everything is built and installed under a temporary name and renamed at the end.
# Paths written into installed text files (pkg-config, CMake packages) name the
# temporary folder and are rewritten to the final one before the rename. A build that
# stopped half way resumes after the last library it completed.
stage=$cache_root/windows-$key.partial
work=$stage/work
out=$stage/out
mkdir -p "$work" "$out" "$stage/done"
jobs=$(nproc)
export CC=$triple-gcc-posix CXX=$triple-g++-posix
log() { echo "windows-deps: $*" >&2; }

fetch() { # fetch PACKAGE: unpacks Debian's source package, patches applied; prints its folder
  local dir=$work/src-$1
  rm -rf "$dir"
  mkdir -p "$dir"
  (cd "$dir" && apt-get source -qq "$1" >/dev/null 2>&1) || {
    log "apt-get source $1 failed (is deb-src configured? scripts/deps.sh --tests)"
    exit 1
  }
  find "$dir" -mindepth 1 -maxdepth 1 -type d | head -n1
}

cmake_cross() { # cmake_cross SOURCE BUILD ARGS...: configure, build and install a CMake project
  local src=$1 bld=$2
  shift 2
  rm -rf "$bld"
  cmake -G Ninja -S "$src" -B "$bld" -DCMAKE_TOOLCHAIN_FILE="$toolchain_file" \
    -DCMAKE_BUILD_TYPE=Release -DCMAKE_INSTALL_PREFIX="$out" \
    -DCMAKE_FIND_ROOT_PATH="$out;/usr/$triple" "$@" >"$bld.log" 2>&1 ||
    { tail -n 30 "$bld.log" >&2; exit 1; }
  cmake --build "$bld" -j "$jobs" >>"$bld.log" 2>&1 || { tail -n 30 "$bld.log" >&2; exit 1; }
  cmake --install "$bld" >>"$bld.log" 2>&1
}

build_pugixml() {
  local src
  src=$(fetch pugixml)
  cmake_cross "$src" "$work/pugixml" -DBUILD_SHARED_LIBS=OFF -DPUGIXML_BUILD_TESTS=OFF
}

build_expat() {
  # Only the tests link expat: the strict parser the server's answers must pass.
  local src
  src=$(fetch expat)
  [[ -f "$src/CMakeLists.txt" ]] || src=$src/expat # the project in a folder of its own
  # Debian's patches test "#if XML_DTD == 1", which the CMake build defines empty
  # (Debian builds with autotools, which define it as 1).
  sed -i 's/^#cmakedefine XML_DTD$/#cmakedefine XML_DTD 1/; s/^#cmakedefine XML_GE$/#cmakedefine XML_GE 1/' \
    "$src/expat_config.h.cmake"
  cmake_cross "$src" "$work/expat" -DEXPAT_SHARED_LIBS=ON -DEXPAT_BUILD_TOOLS=OFF \
    -DEXPAT_BUILD_EXAMPLES=OFF -DEXPAT_BUILD_TESTS=OFF -DEXPAT_BUILD_DOCS=OFF
}

build_sqlite3() {
  # The amalgamation (sqlite3.c) is generated by the host's tools, then compiled as a
  # DLL: the server and Qt's SQLite driver share one copy of SQLite.
  local src bld=$work/sqlite3
  src=$(fetch sqlite3)
  rm -rf "$bld"
  mkdir -p "$bld"
  (cd "$bld" && CC=gcc "$src/configure" --disable-tcl >configure.log 2>&1 &&
     make sqlite3.c sqlite3.h >make.log 2>&1) || { tail -n 30 "$bld"/*.log >&2; exit 1; }
  local defines=(-DSQLITE_ENABLE_COLUMN_METADATA -DSQLITE_ENABLE_FTS5 -DSQLITE_ENABLE_JSON1
                 -DSQLITE_ENABLE_UNLOCK_NOTIFY -DSQLITE_SECURE_DELETE -DSQLITE_THREADSAFE=1
                 "-DSQLITE_API=__declspec(dllexport)")
  mkdir -p "$out/bin" "$out/lib/pkgconfig" "$out/include"
  $CC -O2 -shared "${defines[@]}" "$bld/sqlite3.c" -o "$out/bin/sqlite3.dll" \
    -Wl,--out-implib,"$out/lib/libsqlite3.dll.a"
  cp "$bld/sqlite3.h" "$src/src/sqlite3ext.h" "$out/include/"
  local version
  version=$(cat "$src/VERSION")
  cat >"$out/lib/pkgconfig/sqlite3.pc" <<EOF
prefix=$out
libdir=\${prefix}/lib
includedir=\${prefix}/include

Name: SQLite
Description: SQL database engine
Version: $version
Libs: -L\${libdir} -lsqlite3
Cflags: -I\${includedir}
EOF
}

build_postgresql-15() {
  # libpq alone (no server), without OpenSSL, zlib or readline: the clients reach
  # their servers in the local network or through a tunnel.
  local src bld=$work/postgresql
  src=$(fetch postgresql-15)
  rm -rf "$bld"
  mkdir -p "$bld"
  (cd "$bld" &&
     "$src/configure" --host=$triple --prefix="$out" --without-readline --without-zlib \
       --without-icu --without-openssl --without-gssapi --without-ldap >configure.log 2>&1 &&
     make -C src/include -j "$jobs" >make.log 2>&1 &&
     make -C src/common -j "$jobs" >>make.log 2>&1 &&
     make -C src/port -j "$jobs" >>make.log 2>&1 &&
     make -C src/interfaces/libpq -j "$jobs" >>make.log 2>&1 &&
     make -C src/include install >>make.log 2>&1 &&
     make -C src/interfaces/libpq install >>make.log 2>&1) ||
    { tail -n 30 "$bld"/*.log >&2; exit 1; }
  # The DLL belongs beside the programs.
  mkdir -p "$out/bin"
  if [[ -f "$out/lib/libpq.dll" ]]; then mv "$out/lib/libpq.dll" "$out/bin/"; fi
}

build_libxlsxwriter() {
  local src
  src=$(fetch libxlsxwriter)
  # libxlsxwriter opens its files through the wide Windows API, converting its UTF-8
  # names (_wfopen, and minizip's iowin32 for the workbook itself), except under
  # MinGW, where it falls back to the narrow API of the ANSI code page: a Chinese file
  # name then fails or comes out garbled. MinGW-w64 has both; use them there too.
  sed -i '/^#ifdef __MINGW32__$/{N;/#undef _WIN32/{N;d}}' "$src/src/utility.c" "$src/src/packager.c"
  sed -i '/^    if(MSVC)$/{N;/iowin32/s/if(MSVC)/if(WIN32)/}' "$src/CMakeLists.txt"
  if grep -q '#undef _WIN32' "$src/src/utility.c" "$src/src/packager.c" ||
     ! grep -q -A1 'if(WIN32)' "$src/CMakeLists.txt"; then
    log "libxlsxwriter: the wide-name patch no longer applies"
    exit 1
  fi
  cmake_cross "$src" "$work/libxlsxwriter" -DBUILD_SHARED_LIBS=OFF -DBUILD_TESTS=OFF \
    -DBUILD_EXAMPLES=OFF -DUSE_STANDARD_TMPFILE=OFF -DZLIB_ROOT="/usr/$triple"
}

build_libzip() {
  local src
  src=$(fetch libzip)
  cmake_cross "$src" "$work/libzip" -DBUILD_SHARED_LIBS=OFF -DBUILD_TOOLS=OFF \
    -DBUILD_REGRESS=OFF -DBUILD_EXAMPLES=OFF -DBUILD_DOC=OFF -DENABLE_BZIP2=OFF \
    -DENABLE_LZMA=OFF -DENABLE_ZSTD=OFF -DENABLE_GNUTLS=OFF -DENABLE_OPENSSL=OFF \
    -DENABLE_MBEDTLS=OFF -DENABLE_COMMONCRYPTO=OFF -DENABLE_WINDOWS_CRYPTO=ON
}

# The ICU data the product uses: the "zh" collation (on root's, with the collation
# tables), the Han-to-Latin transliterators (in translit/root) with the character names
# and the NFKC normalisation their rules use, the likely subtags that resolve a
# locale, and the GB18030 converter (with the converter names) that CSV files written
# by a Chinese Excel are read with. Found by tracing which items ICU opens for it;
# nothing else is packaged.
icu_data=(coll/root.res coll/zh.res coll/ucadata.icu translit/root.res unames.icu
          likelySubtags.res nfkc.nrm gb18030.cnv cnvalias.icu)

build_icu() {
  # The common and i18n libraries and their data (no io, layout, extras, tools, samples
  # or tests). A cross build packages its data with ICU's own tools, so they are built
  # for this machine first, from the same source: the libraries they link (for them,
  # with empty stub data) and the two tools the data needs.
  local src host=$work/icu-host bld=$work/icu lists=$work/icu-data
  src=$(fetch icu)/source
  rm -rf "$host" "$bld" "$lists"
  mkdir -p "$host" "$bld" "$lists"
  local lean=(--disable-tests --disable-samples --disable-extras --disable-icuio
              --disable-layoutex --disable-icu-config)
  # Unoptimised, which builds faster: the tools only unpack and repack a few megabytes.
  # SUBDIRS given to make reaches the folders below too: the tools' folder is made apart.
  (cd "$host" && CC=gcc CXX=g++ CFLAGS=-O0 CXXFLAGS=-O0 "$src/configure" "${lean[@]}" \
       >configure.log 2>&1 &&
     make -j "$jobs" SUBDIRS="stubdata common i18n" >make.log 2>&1 &&
     make -j "$jobs" -C tools SUBDIRS="toolutil icupkg pkgdata" >>make.log 2>&1) ||
    { tail -n 30 "$host"/*.log >&2; exit 1; }

  # Debian's source has ICU's data as one prebuilt package (source/data/in/icudt*.dat),
  # not the sources that ICU_DATA_FILTER_FILE filters: the items the product does not
  # use are removed from that package with icupkg instead, before the build packs it
  # into the data DLL.
  local dat missing icupkg=(env LD_LIBRARY_PATH="$host/lib:$host/stubdata" "$host/bin/icupkg")
  dat=$(find "$src/data/in" -maxdepth 1 -name 'icudt*l.dat' | head -n1)
  [[ -n "$dat" ]] || { log "icu: no data package in $src/data/in"; exit 1; }
  "${icupkg[@]}" --list "$dat" >"$lists/all.txt"
  printf '%s\n' "${icu_data[@]}" >"$lists/keep.txt"
  missing=$(grep -vxFf "$lists/all.txt" "$lists/keep.txt" || true)
  [[ -z "$missing" ]] || { log "icu: the data package has no $missing"; exit 1; }
  grep -vxFf "$lists/keep.txt" "$lists/all.txt" >"$lists/remove.txt"
  "${icupkg[@]}" --remove "$lists/remove.txt" "$dat" "$lists/$(basename "$dat")" \
    >"$lists/icupkg.log" 2>&1 || { tail -n 30 "$lists/icupkg.log" >&2; exit 1; }
  mv "$lists/$(basename "$dat")" "$dat"

  # Formatting (numbers, dates, messages) and regular expressions are left out of the
  # libraries, set where ICU reads its configuration (uconfig.h), so that the installed
  # headers say so too. The tools above were built with all of it.
  sed -i '1i #define UCONFIG_NO_FORMATTING 1\n#define UCONFIG_NO_REGULAR_EXPRESSIONS 1' \
    "$src/common/unicode/uconfig.h"
  (cd "$bld" &&
     "$src/configure" --host=$triple --with-cross-build="$host" --prefix="$out" "${lean[@]}" \
       --disable-tools >configure.log 2>&1 &&
     make -j "$jobs" >make.log 2>&1 && make install >>make.log 2>&1) ||
    { tail -n 30 "$bld"/*.log >&2; exit 1; }
  # Without their symbol tables, which nothing that runs them reads.
  $triple-strip --strip-unneeded "$out"/bin/icu*.dll
}

build_qt6-base() {
  # Host tools (moc, rcc, uic) come from qt6-base-dev-tools of the same version.
  # OpenGL, Vulkan, D-Bus and the network module are not used; direct2d stays on, as
  # QtPrintSupport needs the DirectWrite engine's HFONT (compiled only with both).
  # Tablets are off: Debian's source leaves out the Wintab header they need. Qt's own use
  # of ICU is off: the cache's ICU data holds only what the product itself uses.
  local src
  src=$(fetch qt6-base)
  cmake_cross "$src" "$work/qt" -DQT_HOST_PATH=/usr \
    -DQT_HOST_PATH_CMAKE_DIR=/usr/lib/$(gcc -dumpmachine)/cmake -DBUILD_SHARED_LIBS=ON \
    -DQT_QMAKE_TARGET_MKSPEC=win32-g++ -DQT_BUILD_EXAMPLES=OFF -DQT_BUILD_TESTS=OFF \
    -DQT_BUILD_BENCHMARKS=OFF -DFEATURE_opengl=OFF -DINPUT_opengl=no -DFEATURE_vulkan=OFF \
    -DFEATURE_dbus=OFF -DFEATURE_network=OFF -DFEATURE_tabletevent=OFF -DFEATURE_icu=OFF \
    -DFEATURE_sql_odbc=OFF -DFEATURE_sql_mysql=OFF -DFEATURE_sql_ibase=OFF -DFEATURE_sql_oci=OFF \
    -DFEATURE_sql_db2=OFF \
    -DFEATURE_sql_sqlite=ON -DFEATURE_system_sqlite=ON -DFEATURE_sql_psql=ON \
    -DSQLite3_INCLUDE_DIR="$out/include" -DSQLite3_LIBRARY="$out/lib/libsqlite3.dll.a" \
    -DPostgreSQL_INCLUDE_DIR="$out/include" -DPostgreSQL_LIBRARY="$out/lib/libpq.a" \
    -DFEATURE_system_zlib=OFF -DFEATURE_system_png=OFF -DFEATURE_system_jpeg=OFF \
    -DFEATURE_system_freetype=OFF -DFEATURE_system_harfbuzz=OFF -DFEATURE_system_pcre2=OFF \
    -DFEATURE_system_doubleconversion=OFF
  # Qt's own Chinese translations, from Debian's architecture-independent package.
  mkdir -p "$out/translations"
  cp /usr/share/qt6/translations/qt_zh_CN.qm /usr/share/qt6/translations/qtbase_zh_CN.qm \
    "$out/translations/"
}

# CPU-seconds of the finished child processes so far: bash's times (its second line),
# taken in this shell, not in a subshell of its own.
cpu_seconds() {
  times >"$stage/times"
  awk 'END {split($1, u, "m"); split($2, s, "m"); printf "%d", u[1] * 60 + u[2] + s[1] * 60 + s[2]}' \
    "$stage/times"
}
build_qt6-charts() {
  # On the Qt just built, with the same host tools; no OpenGL (Qt has none).
  local src
  src=$(fetch qt6-charts)
  cmake_cross "$src" "$work/qtcharts" -DQT_HOST_PATH=/usr \
    -DQT_HOST_PATH_CMAKE_DIR=/usr/lib/$(gcc -dumpmachine)/cmake -DCMAKE_PREFIX_PATH="$out" \
    -DQT_BUILD_EXAMPLES=OFF -DQT_BUILD_TESTS=OFF -DFEATURE_charts_opengl=OFF
}

started=$SECONDS
for p in "${sources[@]}"; do
  [[ -f "$stage/done/$p" ]] && continue
  log "building $p"
  t=$SECONDS
  cpu_seconds >"$stage/cpu"
  "build_$p"
  touch "$stage/done/$p"
  cpu_seconds >"$stage/cpu-after"
  log "$p built in $((SECONDS - t)) s ($(($(cat "$stage/cpu-after") - $(cat "$stage/cpu"))) CPU-seconds)"
done

# The licences of what the cache holds, for the installer.
mkdir -p "$out/licenses"
for p in "${sources[@]}"; do
  for f in "$work"/src-"$p"/*/debian/copyright; do cp "$f" "$out/licenses/$p.copyright"; done
done
cp /usr/share/doc/libz-mingw-w64-dev/copyright "$out/licenses/zlib.copyright"

# Text files name the temporary folder; they name the final one from here on.
grep -rlIF "$out" "$out" | while read -r f; do sed -i "s|$out|$prefix|g" "$f"; done
file_list "$out" >"$out/$manifest"
mv "$out" "$prefix"
rm -rf "$stage"
log "cache complete in $((SECONDS - started)) s: $prefix"
echo "$prefix"
