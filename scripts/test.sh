#!/bin/sh
# Installs what is missing, builds, runs the whole test suite, then builds the
# programs of the tests that parse outside data or race threads and runs those
# tests again under AddressSanitizer and UBSan, with the lock checks on.
# Every stage runs even when an earlier one failed (but no tests of a failed
# build); the wall time of each stage is printed as it ends and once more at
# the end, and the exit status is that of the first failure.
set -u
ROOT=$(cd "$(dirname "$0")/.." && pwd)
SUMMARY=""
STATUS=0

# stage NAME COMMAND...: runs the command, prints and records its wall time.
stage() {
  name=$1
  shift
  start=$(date +%s)
  "$@"
  result=$?
  seconds=$(($(date +%s) - start))
  outcome="passed"
  [ $result -ne 0 ] && outcome="FAILED ($result)"
  line=$(printf '%-16s %4dm%02ds  %s' "$name" $((seconds / 60)) $((seconds % 60)) "$outcome")
  echo "== stage $line"
  SUMMARY="$SUMMARY$line
"
  [ $result -ne 0 ] && [ $STATUS -eq 0 ] && STATUS=$result
  return $result
}

run_tests() {
  # A decimal-comma locale of our own, so the value-text tests run against a host that sets one.
  mkdir -p "$ROOT/build/locale"
  [ -d "$ROOT/build/locale/de_DE.UTF-8" ] || localedef -i de_DE -f UTF-8 "$ROOT/build/locale/de_DE.UTF-8" || true
  LOCPATH="$ROOT/build/locale" ctest --test-dir "$ROOT/build" --output-on-failure --parallel "$(nproc)"
}

# Line tables only: enough for the sanitizers' stack traces, and a third of the
# disk the full debug information takes beside the first build. -O1, as the
# sanitizers advise: instrumented code compiles a third faster than at -O2.
build_sanitizer() {
  HALVO_BUILD_TARGET=halvo_sanitizer_tests "$ROOT/scripts/setup.sh" "$ROOT/build-asan" \
    -DHALVO_SANITIZE=ON -DHALVO_BUILD_BENCH=OFF \
    -DCMAKE_CXX_FLAGS_RELWITHDEBINFO="-O1 -g1 -DNDEBUG" -DCMAKE_C_FLAGS_RELWITHDEBINFO="-O1 -g1 -DNDEBUG"
}

# The tests carry LeakSanitizer's suppressions (scripts/lsan.supp) themselves.
run_sanitizer_tests() {
  ASAN_OPTIONS=detect_leaks=1 UBSAN_OPTIONS=print_stacktrace=1 \
    ctest --test-dir "$ROOT/build-asan" --output-on-failure --parallel "$(nproc)" -L "parser|race" --no-tests=error
}

total_start=$(date +%s)
stage packages "$ROOT/scripts/packages.sh"
stage build "$ROOT/scripts/setup.sh" "$ROOT/build" && stage tests run_tests
stage sanitizer-build build_sanitizer && stage sanitizer-tests run_sanitizer_tests
total=$(($(date +%s) - total_start))
echo
echo "Stage times:"
printf '%s' "$SUMMARY"
printf '%-16s %4dm%02ds\n' total $((total / 60)) $((total % 60))
exit $STATUS
