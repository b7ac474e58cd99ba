#!/bin/sh
# Installs the Debian packages that are missing, builds the plug-ins, the VST3
# bundles, the standalone program and their factory content (no tests or
# benchmarks), and renders a short demo phrase through the built Halvo.so
# (loaded through its VST 2.4 entry) into build/demo.wav: a pad, a bass line
# and a lead from the factory sounds, mixed to a -1 dBFS peak. Apart from the
# packages, and the compiler cache's objects where ccache is installed (the
# build compiles through it when it finds it), it changes nothing outside
# build/: the render reads the factory content of the build tree and keeps the
# plug-in's settings in build/. Its last lines give the one command that
# installs everything.
set -eu
ROOT=$(cd "$(dirname "$0")/.." && pwd)
BUILD="$ROOT/build"
HALVO_BUILD_TARGET=halvo_demo "$ROOT/scripts/setup.sh" "$BUILD"

SANDBOX="$BUILD/demo-settings"
HALVO_COMMON_DATA_DIR="$BUILD/data" HALVO_DOCUMENTS_DIR="$SANDBOX/Documents" XDG_CONFIG_HOME="$SANDBOX/config" \
  "$BUILD/tools/halvo_render" --plugin "$BUILD/Halvo.so" --demo "$BUILD/demo.wav"

cached() { sed -n "s/^$1:[A-Z]*=//p" "$BUILD/CMakeCache.txt"; }
PREFIX=$(cached CMAKE_INSTALL_PREFIX)
BINDIR=$(cached CMAKE_INSTALL_BINDIR)
LIBDIR=$(cached CMAKE_INSTALL_LIBDIR)
DATADIR=$(cached CMAKE_INSTALL_DATADIR)
[ -n "$DATADIR" ] || DATADIR=share  # GNUInstallDirs caches it empty for its default
VST2=$(cached HALVO_VST2_INSTALL_DIR)
VST3=$(cached HALVO_VST3_INSTALL_DIR)
SUDO=""
if [ "$(id -u)" -ne 0 ]; then SUDO="sudo "; fi
INSTALL="${SUDO}cmake --install $BUILD"
echo
echo "Demo: $BUILD/demo.wav"
if command -v ccache >/dev/null 2>&1 && [ -z "${CCACHE_DISABLE:-}" ]; then
  echo "Nothing outside $BUILD was written but the Debian packages it installed and the objects"
  echo "the compiler cache, ccache, keeps in $(ccache -k cache_dir)."
else
  echo "Nothing outside $BUILD was written but the Debian packages it installed."
fi
echo
echo "To use Halvo in hosts and on its own, install everything with:"
echo "  $INSTALL"
echo "It puts"
echo "  the VST3 bundles Halvo.vst3, HalvoFX.vst3  in $PREFIX/$VST3"
echo "  the VST 2.4 plug-ins Halvo.so, HalvoFX.so  in $PREFIX/$VST2"
echo "  the standalone program                     at $PREFIX/$BINDIR/Halvo"
echo "  the factory sounds, phrases, effect banks  in $PREFIX/$DATADIR/PELM"
echo "  links to the VST 2.4 plug-ins              in $PREFIX/$LIBDIR/Common Files/PELM/Tessary (where the bundles and the program load them)"
case "$PREFIX" in
  /usr|/usr/local) echo "Hosts look for VST3 and VST 2.4 plug-ins in those folders." ;;
  *) echo "Hosts do not look in $PREFIX: add its folders to the host's plug-in folders, or link the bundles into ~/.vst3." ;;
esac
echo "In use, the plug-ins keep their settings in ~/.config and their user sounds and lists in ~/Documents/PELM;"
echo "the program keeps its audio settings in ~/.Halvo."
echo "${SUDO}$ROOT/scripts/uninstall.sh removes that install again."
