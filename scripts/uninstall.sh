#!/bin/sh
# Removes what `cmake --install` installed: every file and link its manifest
# lists (build/install_manifest.txt unless another is named), then each folder
# this leaves empty and its parents while they are empty, up to the shared
# folders: one named bin, lib, lib64, share, vst or vst3 stays even when empty.
# Nothing the manifest does not list is removed. It says how many of the listed
# files and links it found and removed, so a second run says none were left.
#   scripts/uninstall.sh [<install_manifest.txt>]
set -eu
ROOT=$(cd "$(dirname "$0")/.." && pwd)
MANIFEST=${1:-$ROOT/build/install_manifest.txt}
if [ ! -f "$MANIFEST" ]; then
  echo "No install manifest at $MANIFEST: cmake --install writes it." >&2
  exit 1
fi
# A file name may hold spaces ("Common Files"), never a line break; the
# manifest's last line ends without one.
removed=0
while IFS= read -r path || [ -n "$path" ]; do
  if [ -n "$path" ] && { [ -e "$path" ] || [ -L "$path" ]; }; then
    rm -f -- "$path"
    removed=$((removed + 1))
  fi
done < "$MANIFEST"
while IFS= read -r path || [ -n "$path" ]; do
  dir=${path%/*}
  while [ -n "$dir" ]; do
    case ${dir##*/} in bin | lib | lib64 | share | vst | vst3) break ;; esac
    rmdir -- "$dir" 2>/dev/null || break
    dir=${dir%/*}
  done
done < "$MANIFEST"
listed=$(grep -c . "$MANIFEST" || true)
if [ "$removed" -eq 0 ]; then
  echo "Nothing was left to remove: none of the $listed files and links $MANIFEST lists is there."
elif [ "$removed" -eq "$listed" ]; then
  echo "Removed the $listed files and links $MANIFEST lists."
else
  echo "Removed $removed of the $listed files and links $MANIFEST lists; the others were gone already."
fi
