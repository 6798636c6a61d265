#!/usr/bin/env bash
# Starts a built Vanterra in a real X window under Xvfb and saves a screenshot.
# usage: tools/screenshot.sh BUILD-DIR OUT.png [xdotool-free actions: none]
set -euo pipefail
build=${1:?build directory}
out=${2:?output PNG}
export QT_QPA_PLATFORM=xcb
display=:$((90 + RANDOM % 100))
Xvfb "$display" -screen 0 1280x800x24 -nolisten tcp >/dev/null 2>&1 &
xvfb=$!
trap 'kill "$vanterra" "$xvfb" 2>/dev/null || true' EXIT
export DISPLAY=$display
for _ in $(seq 50); do xdpyinfo >/dev/null 2>&1 && break; sleep 0.1; done
"$build/app/Vanterra" &
vanterra=$!
for _ in $(seq 100); do
  xwininfo -root -tree 2>/dev/null | grep -q '絶滅リスク評価\|Vanterra' && break
  sleep 0.1
done
sleep 1
import -window root "$out"
