#!/usr/bin/env bash
# Starts Vanterra in a real X window under Xvfb and saves a screenshot of the screen.
# usage: tools/screenshot.sh PROGRAM OUT.png [--calculate [ABUNDANCE CHANGE RUNS]]
# With --calculate it first types a survey and clicks 計算, as a user would:
# by default the window's example survey, examples/window-survey.txt (each
# list comma-separated). The screenshot is taken SHOT_AFTER seconds later
# (default 2). VANTERRA_SCREEN sets the screen's size (default 1280x800).
set -euo pipefail
program=${1:?path of the Vanterra program}
out=${2:?output PNG}
calculate=${3:-}
example() {  # field name: its values in examples/window-survey.txt, comma-separated
  sed -n "s/^$1: *//p" "$(dirname "$0")/../examples/window-survey.txt" | tr -s ' ' ,
}
IFS=, read -r -a abundance <<<"${4:-$(example abundance)}"
IFS=, read -r -a change <<<"${5:-$(example change)}"
runs=${6:-$(example runs)}

export QT_QPA_PLATFORM=xcb
export XDG_RUNTIME_DIR=${XDG_RUNTIME_DIR:-$(mktemp -d)}
Xvfb -displayfd 3 -screen 0 "${VANTERRA_SCREEN:-1280x800}x24" -nolisten tcp 3>"$XDG_RUNTIME_DIR/display" >/dev/null 2>&1 &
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

# Client positions of the fields, from the window's top-left corner at 394, 80.
type_at() {  # x y text
  xdotool mousemove $((394 + $1 + 28)) $((80 + $2 + 13)) click 1
  xdotool key ctrl+a BackSpace
  xdotool type --delay 5 "$3"
}
if [ "$calculate" = --calculate ]; then
  abundX=(24 102 180 254)
  changeX=(356 434 512 590 664 738)
  for i in 0 1 2 3; do type_at "${abundX[$i]}" 60 "${abundance[$i]}"; done
  for i in 0 1 2 3 4 5; do type_at "${changeX[$i]}" 60 "${change[$i]}"; done
  type_at 94 122 "$runs"
  xdotool mousemove $((394 + 180 + 32)) $((80 + 124 + 12)) click 1
  sleep "${SHOT_AFTER:-2}"
fi
import -window root "$out"
