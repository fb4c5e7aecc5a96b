#!/usr/bin/env bash
# Installs what is missing, builds the release preset and starts the host application
# with the module on its embedded database. Arguments go to dovarn-host.
set -euo pipefail
cd "$(dirname "$0")/.."

scripts/deps.sh
cmake --preset release >/dev/null
cmake --build --preset release -j "$(nproc)" --target dovarn-host ymDovarn ymCommon ymSkin
exec build/release/bin/dovarn-host "$@"
