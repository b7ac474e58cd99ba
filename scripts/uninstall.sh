#!/bin/sh
# Removes what `cmake --install` installed: every file and link its manifest
# lists (build/install_manifest.txt unless another is named), then each folder
# this leaves empty and its parents while they are empty, up to the shared
# folders: one named bin, lib, lib64, share, vst or vst3 stays even when empty.
# Nothing the manifest does not list is removed.
#   scripts/uninstall.sh [<install_manifest.txt>]
set -eu
ROOT=$(cd "$(dirname "$0")/.." && pwd)
MANIFEST=${1:-$ROOT/build/install_manifest.txt}
if [ ! -f "$MANIFEST" ]; then
  echo "No install manifest at $MANIFEST: cmake --install writes it." >&2
  exit 1
fi
# A file name may hold spaces ("Common Files"), never a line break.
xargs -r -d '\n' rm -f -- < "$MANIFEST"
while IFS= read -r path || [ -n "$path" ]; do  # the last line has no line break
  dir=${path%/*}
  while [ -n "$dir" ]; do
    case ${dir##*/} in bin | lib | lib64 | share | vst | vst3) break ;; esac
    rmdir -- "$dir" 2>/dev/null || break
    dir=${dir%/*}
  done
done < "$MANIFEST"
echo "Removed the $(grep -c . "$MANIFEST") files and links $MANIFEST lists."
