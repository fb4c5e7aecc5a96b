#!/usr/bin/env bash
# Installs the Debian packages the build, the product and the tests need, and only
# those that are missing, so a second run costs a dpkg query and nothing else.
set -euo pipefail

packages=(
  cmake ninja-build g++ pkg-config
  qt6-base-dev qt6-base-dev-tools qt6-charts-dev libqt6opengl6-dev libqt6sql6-sqlite libqt6sql6-psql
  qt6-translations-l10n libpugixml-dev libxlsxwriter-dev libsqlite3-dev libpq-dev libzip-dev libicu-dev
  fonts-noto-cjk fonts-droid-fallback adwaita-icon-theme
)
tests=false
if [[ "${1:-}" == "--tests" ]]; then
  tests=true
  packages+=(libgtest-dev libgmock-dev libbenchmark-dev clang-14 libclang-rt-14-dev clang-format
             python3-openpyxl poppler-utils postgresql libexpat1-dev openssl)
  # The Windows build and its tests under Wine: dpkg-dev unpacks the source packages
  # that scripts/windows-deps.sh cross-compiles (tcl generates SQLite's amalgamation,
  # libz-mingw-w64-dev is zlib for Windows); Xvfb, openbox and xdotool open and close
  # the Windows program's window; nsis and zip make the installer and the portable zip;
  # DejaVu Sans joins the Chinese fonts in the Wine prefix for Latin text.
  packages+=(g++-mingw-w64-x86-64-posix wine64 dpkg-dev locales tcl libz-mingw-w64-dev
             xvfb openbox xdotool nsis zip fonts-dejavu-core)
fi

sudo=()
((EUID == 0)) || sudo=(sudo)
export DEBIAN_FRONTEND=noninteractive

# The Windows build compiles pugixml from Debian's source package, which needs a
# deb-src entry for the archive the system already uses, in a file of its own.
deb_src=/etc/apt/sources.list.d/ymdovarn-deb-src.list
if $tests && [[ ! -f "$deb_src" ]]; then
  . /etc/os-release
  archive=$(grep -hoE '^URIs: *[^ ]+/debian/?$' /etc/apt/sources.list.d/*.sources 2>/dev/null |
            head -n1 | sed 's/^URIs: *//')
  [[ -n "$archive" ]] ||
    archive=$(grep -hoE '^deb +(\[[^]]*\] +)?[^ ]+/debian/? ' /etc/apt/sources.list 2>/dev/null |
              head -n1 | awk '{print $NF}')
  archive=${archive:-http://deb.debian.org/debian}
  keyring=/usr/share/keyrings/debian-archive-keyring.gpg
  signed=""
  [[ -f "$keyring" ]] && signed="[signed-by=$keyring] "
  echo "Adding $deb_src for $archive $VERSION_CODENAME"
  echo "deb-src ${signed}${archive} ${VERSION_CODENAME} main" | "${sudo[@]}" tee "$deb_src" >/dev/null
  "${sudo[@]}" apt-get update -qq
fi

missing=()
for p in "${packages[@]}"; do
  status=$(dpkg-query -W -f='${Status}' "$p" 2>/dev/null || true)
  [[ "$status" == "install ok installed" ]] || missing+=("$p")
done
if ((${#missing[@]} > 0)); then
  echo "Installing: ${missing[*]}"
  "${sudo[@]}" apt-get update -qq
  "${sudo[@]}" apt-get install -y -qq --no-install-recommends "${missing[@]}"
fi

# Wine takes its Windows locale from the Linux one: the Windows tests run on a
# Chinese system (code page 936, Chinese system messages), as the users' is.
if $tests && ! locale -a 2>/dev/null | grep -ix 'zh_CN\.utf-\?8' >/dev/null; then
  echo "Generating the zh_CN.UTF-8 locale"
  "${sudo[@]}" localedef -i zh_CN -f UTF-8 zh_CN.UTF-8
fi
