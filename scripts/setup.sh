#!/bin/sh
# Installs the Debian packages the build needs (when missing), configures and builds.
# Usage: scripts/setup.sh [build-dir] [extra cmake args...]
# With -DHALVO_FUZZ=ON it also installs the fuzz targets' compiler (scripts/packages-fuzz.txt).
# HALVO_BUILD_TARGET names one target to build instead of everything.
set -eu
ROOT=$(cd "$(dirname "$0")/.." && pwd)
BUILD=${1:-"$ROOT/build"}
[ $# -gt 0 ] && shift

lists="$ROOT/scripts/packages.txt"
for arg in "$@"; do
  case $arg in
    -DHALVO_FUZZ=ON) lists="$lists $ROOT/scripts/packages-fuzz.txt" ;;
  esac
done
# shellcheck disable=SC2086 # one word per list file
"$ROOT/scripts/packages.sh" $lists
cmake -S "$ROOT" -B "$BUILD" -G Ninja "$@"
if [ -n "${HALVO_BUILD_TARGET:-}" ]; then
  cmake --build "$BUILD" --parallel "$(nproc)" --target "$HALVO_BUILD_TARGET"
else
  cmake --build "$BUILD" --parallel "$(nproc)"
fi
