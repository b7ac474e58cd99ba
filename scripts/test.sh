#!/bin/sh
# Installs what is missing, builds, runs the whole test suite, then the tests of
# the code that parses outside data again under AddressSanitizer and UBSan.
set -eu
ROOT=$(cd "$(dirname "$0")/.." && pwd)
"$ROOT/scripts/setup.sh" "$ROOT/build"
ctest --test-dir "$ROOT/build" --output-on-failure --parallel "$(nproc)"

"$ROOT/scripts/setup.sh" "$ROOT/build-asan" -DHALVO_SANITIZE=ON -DHALVO_BUILD_BENCH=OFF
ASAN_OPTIONS=detect_leaks=1 UBSAN_OPTIONS=print_stacktrace=1 \
  ctest --test-dir "$ROOT/build-asan" --output-on-failure --parallel "$(nproc)" -L parser --no-tests=ignore
