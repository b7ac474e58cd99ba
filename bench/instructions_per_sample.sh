#!/bin/sh
# Instructions per sample of the engine under callgrind (see
# engine_instructions.cpp): a figure that does not depend on the machine's load.
# Usage: bench/instructions_per_sample.sh BUILD_DIR [notes...]   (default 0 1 8 32)
set -eu
build=${1:?build folder}
shift
[ $# -gt 0 ] || set -- 0 1 8 32
out=$(mktemp -d)
trap 'rm -rf "$out"' EXIT
for notes in "$@"; do
  line=$(valgrind --tool=callgrind --callgrind-out-file="$out/cg.$notes" --collect-atstart=no \
      --toggle-collect=halvo_bench_render "$build/bench/engine_instructions" "$notes" 0.5 2>/dev/null)
  frames=$(echo "$line" | sed -n 's/.*frames \([0-9]*\).*/\1/p')
  ir=$(sed -n 's/^summary: *\([0-9]*\).*/\1/p' "$out/cg.$notes")
  [ -n "$ir" ] || ir=$(sed -n 's/^totals: *\([0-9]*\).*/\1/p' "$out/cg.$notes")
  echo "notes $notes: $ir instructions over $frames frames = $(( ir / frames )) per sample"
done
