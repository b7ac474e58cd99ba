#!/bin/sh
# The one Xvfb of the x11 tests (a CTest fixture):
#   xvfb-fixture.sh start <dir>   starts Xvfb on a free display, writes its number to <dir>/display
#   xvfb-fixture.sh stop <dir>    stops it
#   xvfb-fixture.sh run <dir> <command...>   runs the command with DISPLAY on that server
#                                            (without one, DISPLAY is left as it is)
set -eu
action=$1
dir=$2
shift 2
case "$action" in
  start)
    mkdir -p "$dir"
    rm -f "$dir/display" "$dir/display.tmp"
    # -displayfd picks a free display and writes its number once the server is ready.
    setsid Xvfb -displayfd 3 -screen 0 2560x1600x24 -nolisten tcp -noreset \
      3>"$dir/display.tmp" </dev/null >"$dir/xvfb.log" 2>&1 &
    echo $! >"$dir/pid"
    i=0
    while [ ! -s "$dir/display.tmp" ]; do
      i=$((i + 1))
      if [ $i -gt 100 ] || ! kill -0 "$(cat "$dir/pid")" 2>/dev/null; then
        echo "Xvfb did not start:" >&2
        cat "$dir/xvfb.log" >&2
        exit 1
      fi
      sleep 0.1
    done
    tr -d '\n' <"$dir/display.tmp" >"$dir/display"
    echo "Xvfb on :$(cat "$dir/display")"
    ;;
  stop)
    if [ -f "$dir/pid" ]; then
      kill "$(cat "$dir/pid")" 2>/dev/null || true
      rm -f "$dir/pid" "$dir/display" "$dir/display.tmp"
    fi
    ;;
  run)
    if [ -s "$dir/display" ]; then
      DISPLAY=":$(cat "$dir/display")"
      export DISPLAY
    fi
    exec "$@"
    ;;
  *)
    echo "usage: $0 start|stop|run <dir> [command...]" >&2
    exit 2
    ;;
esac
