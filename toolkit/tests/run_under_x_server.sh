#!/bin/sh
# Runs a Qt test program on a real X server (Xvfb) with a window manager (openbox), so that
# focus, stacking and modality are the display's own. Exit 77 (skipped) when either is
# missing. Usage: run_under_x_server.sh PROGRAM [ARGS...]
command -v Xvfb >/dev/null 2>&1 && command -v openbox >/dev/null 2>&1 || {
    echo "no Xvfb or openbox: skipped"
    exit 77
}
work=$(mktemp -d) || exit 1
Xvfb -displayfd 3 -screen 0 1280x1024x24 -nolisten tcp 3>"$work/display" 2>"$work/xvfb.log" &
xvfb=$!
cleanup() {
    [ -n "$wm" ] && kill "$wm" 2>/dev/null
    kill "$xvfb" 2>/dev/null
    wait 2>/dev/null
    rm -rf "$work"
}
trap cleanup EXIT INT TERM
tries=0
while [ ! -s "$work/display" ]; do
    tries=$((tries + 1))
    if [ $tries -gt 100 ] || ! kill -0 "$xvfb" 2>/dev/null; then
        echo "Xvfb did not start:"; cat "$work/xvfb.log"
        exit 1
    fi
    sleep 0.1
done
DISPLAY=":$(head -n 1 "$work/display")"
export DISPLAY
HOME="$work" openbox --sm-disable >"$work/openbox.log" 2>&1 &
wm=$!
sleep 1  # openbox takes the screen before the first window maps
QT_QPA_PLATFORM=xcb "$@"
