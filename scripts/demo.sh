#!/bin/sh
# Installs what is missing, builds, and renders a short demo phrase through the
# built Halvo.so (loaded through its VST 2.4 entry) into build/demo.wav: a pad,
# a bass line and a lead from the factory sounds, mixed to a -1 dBFS peak.
set -eu
ROOT=$(cd "$(dirname "$0")/.." && pwd)
BUILD="$ROOT/build"
"$ROOT/scripts/setup.sh" "$BUILD"

# Factory sounds, audition phrases and the effect units' start-up bank go to the
# common data folder, where the plug-in's sound library finds them on first run.
if cmake --install "$BUILD" --component factory_content >/dev/null; then
  echo "Installed the factory content under $(sed -n 's/^CMAKE_INSTALL_PREFIX:PATH=//p' "$BUILD/CMakeCache.txt")/share/PELM"
else
  echo "Could not install the factory content (run as root, or set HALVO_COMMON_DATA_DIR=$BUILD/data)"
fi

"$BUILD/tools/halvo_render" --plugin "$BUILD/Halvo.so" --demo "$BUILD/demo.wav"

echo
echo "Demo:       $BUILD/demo.wav"
echo "Plug-ins:"
for plugin in "$BUILD/Halvo.so" "$BUILD/HalvoFX.so" "$BUILD"/*.vst3; do
  if [ -e "$plugin" ]; then echo "  $plugin"; fi
done
echo
echo "To use them in a host, copy the VST 2.4 libraries to ~/.vst and the .vst3 bundles to ~/.vst3:"
echo "  mkdir -p ~/.vst && cp $BUILD/Halvo*.so ~/.vst/"
echo "  mkdir -p ~/.vst3 && cp -r $BUILD/*.vst3 ~/.vst3/   (once the VST3 bundles are built)"
