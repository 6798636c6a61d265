#!/usr/bin/env bash
# Starts the program in a real window under Xvfb and checks the screenshot:
# the window stands at 394, 80 and shows the empty chart at 10, 180 within it.
set -euo pipefail
program=${1:?program}
shot=${2:?screenshot path}
"$(dirname "$0")/../tools/screenshot.sh" "$program" "$shot"

pixel() { convert "$shot" -format "%[fx:int(255*p{$1,$2}.r)],%[fx:int(255*p{$1,$2}.g)],%[fx:int(255*p{$1,$2}.b)]" info:; }
expect() {  # x y colour what
  local got
  got=$(pixel "$1" "$2")
  if [ "$got" != "$3" ]; then
    echo "FAIL: $4 at $1,$2: expected $3, got $got" >&2
    exit 1
  fi
}
left=394 top=80
expect $((left + 10 + 5)) $((top + 180 + 5)) 240,240,255 "chart background"
expect $((left + 10 + 142)) $((top + 180 + 200)) 0,0,0 "vertical grid line"
expect $((left + 10 + 300)) $((top + 180 + 300)) 0,0,0 "bottom grid line"
expect $((left + 10 + 700)) $((top + 180 + 40)) 240,240,255 "uncoloured corner of the grid"
expect 10 10 0,0,0 "the screen outside the window"
echo "the window and its empty chart are on the screen"
