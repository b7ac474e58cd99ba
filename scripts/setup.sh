#!/bin/sh
# Installs the Debian packages the build needs (when missing), configures and builds.
# Usage: scripts/setup.sh [build-dir] [extra cmake args...]
# HALVO_BUILD_TARGET names one target to build instead of everything.
set -eu
ROOT=$(cd "$(dirname "$0")/.." && pwd)
BUILD=${1:-"$ROOT/build"}
[ $# -gt 0 ] && shift

"$ROOT/scripts/packages.sh"
cmake -S "$ROOT" -B "$BUILD" -G Ninja "$@"
if [ -n "${HALVO_BUILD_TARGET:-}" ]; then
  cmake --build "$BUILD" --parallel "$(nproc)" --target "$HALVO_BUILD_TARGET"
else
  cmake --build "$BUILD" --parallel "$(nproc)"
fi
