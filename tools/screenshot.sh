#!/usr/bin/env bash
# Starts Vanterra in a real X window under Xvfb and saves a screenshot of the screen.
# usage: tools/screenshot.sh PROGRAM OUT.png
set -euo pipefail
program=${1:?path of the Vanterra program}
out=${2:?output PNG}

export QT_QPA_PLATFORM=xcb
export XDG_RUNTIME_DIR=${XDG_RUNTIME_DIR:-$(mktemp -d)}
Xvfb -displayfd 3 -screen 0 1280x800x24 -nolisten tcp 3>"$XDG_RUNTIME_DIR/display" >/dev/null 2>&1 &
xvfb=$!
vanterra=
trap 'kill $vanterra $xvfb 2>/dev/null || true' EXIT
for _ in $(seq 100); do [ -s "$XDG_RUNTIME_DIR/display" ] && break; sleep 0.1; done
export DISPLAY=:$(cat "$XDG_RUNTIME_DIR/display")

"$program" &
vanterra=$!
for _ in $(seq 100); do
  xwininfo -root -tree 2>/dev/null | grep -q '絶滅リスク評価' && break
  sleep 0.1
done
sleep 1
import -window root "$out"
