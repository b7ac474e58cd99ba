#!/bin/sh
# Installs the Debian packages of the given lists (default scripts/packages.txt)
# that are missing.
# Usage: scripts/packages.sh [list...]
set -eu
ROOT=$(cd "$(dirname "$0")/.." && pwd)
[ $# -eq 0 ] && set -- "$ROOT/scripts/packages.txt"
missing=""
for pkg in $(cat "$@" | grep -v '^#'); do
  dpkg-query -W -f='${Status}' "$pkg" 2>/dev/null | grep -q "install ok installed" || missing="$missing $pkg"
done
if [ -n "$missing" ]; then
  echo "Installing:$missing"
  SUDO=""
  [ "$(id -u)" -ne 0 ] && SUDO=sudo
  $SUDO apt-get update
  DEBIAN_FRONTEND=noninteractive $SUDO apt-get install -y --no-install-recommends $missing
fi
