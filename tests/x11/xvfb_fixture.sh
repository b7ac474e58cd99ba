#!/bin/sh
# One Xvfb for every x11 test: "start STATE" starts it (-displayfd, a screen
# large enough for the editor at scale 1.0) and writes its display number to
# STATE/display; "stop STATE" stops it. A missing Xvfb fails, not skips.
set -eu
action=$1
state=$2
case "$action" in
start)
  mkdir -p "$state"
  rm -f "$state/display" "$state/pid"
  command -v Xvfb >/dev/null 2>&1 || { echo "Xvfb is missing (package xvfb)" >&2; exit 1; }
  setsid Xvfb -displayfd 3 -screen 0 2560x1600x24 -nolisten tcp -noreset 3>"$state/display" >"$state/log" 2>&1 </dev/null &
  pid=$!
  echo $pid >"$state/pid"
  # Xvfb writes its display number once it accepts clients. A loaded machine
  # is slow to get there, not unable to: up to 60 s, ended early when Xvfb
  # ends instead.
  i=0
  while [ ! -s "$state/display" ] && [ $i -lt 1200 ] && kill -0 $pid 2>/dev/null; do sleep 0.05; i=$((i + 1)); done
  if [ ! -s "$state/display" ]; then
    if kill -0 $pid 2>/dev/null; then
      echo "Xvfb did not accept clients within 60 s" >&2
      kill $pid
    else
      echo "Xvfb ended before it accepted clients" >&2
    fi
    cat "$state/log" >&2
    exit 1
  fi
  echo "Xvfb on :$(cat "$state/display")"
  ;;
stop)
  if [ -f "$state/pid" ]; then kill "$(cat "$state/pid")" 2>/dev/null || true; fi
  rm -f "$state/pid" "$state/display"
  ;;
*)
  echo "usage: $0 start|stop STATE" >&2
  exit 2
  ;;
esac
