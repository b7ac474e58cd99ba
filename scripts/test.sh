#!/bin/sh
# Installs what is missing, builds, runs the whole test suite, then the tests of
# the code that parses outside data and the thread races again under
# AddressSanitizer and UBSan, with the lock checks on.
set -eu
ROOT=$(cd "$(dirname "$0")/.." && pwd)
"$ROOT/scripts/setup.sh" "$ROOT/build"
# A decimal-comma locale of our own, so the value-text tests run against a host that sets one.
mkdir -p "$ROOT/build/locale"
[ -d "$ROOT/build/locale/de_DE.UTF-8" ] || localedef -i de_DE -f UTF-8 "$ROOT/build/locale/de_DE.UTF-8" || true
LOCPATH="$ROOT/build/locale" ctest --test-dir "$ROOT/build" --output-on-failure --parallel "$(nproc)"

# Line tables only: enough for the sanitizers' stack traces, and a third of the
# disk the full debug information takes beside the first build.
"$ROOT/scripts/setup.sh" "$ROOT/build-asan" -DHALVO_SANITIZE=ON -DHALVO_BUILD_BENCH=OFF \
  -DCMAKE_CXX_FLAGS_RELWITHDEBINFO="-O2 -g1 -DNDEBUG" -DCMAKE_C_FLAGS_RELWITHDEBINFO="-O2 -g1 -DNDEBUG"
ASAN_OPTIONS=detect_leaks=1 UBSAN_OPTIONS=print_stacktrace=1 LSAN_OPTIONS="suppressions=$ROOT/scripts/lsan.supp" \
  ctest --test-dir "$ROOT/build-asan" --output-on-failure --parallel "$(nproc)" -L "parser|slow" --no-tests=ignore
