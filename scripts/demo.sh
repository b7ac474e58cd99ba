#!/bin/sh
# Installs what is missing, builds, and runs the main job.
set -eu
ROOT=$(cd "$(dirname "$0")/.." && pwd)
"$ROOT/scripts/setup.sh" "$ROOT/build"
if [ -x "$ROOT/build/tools/halvo_render" ]; then
  "$ROOT/build/tools/halvo_render" "$ROOT/build/demo.wav"
else
  echo "Built everything in $ROOT/build; the demo render arrives with the plug-in's audio road."
fi
