#!/usr/bin/env bash
# Starts the program in a real window under Xvfb with accessibility on, on a
# session bus of its own, and reads its tree over AT-SPI as a screen reader
# does (accessibility_check.py).
set -euo pipefail
program=${1:?program}
here=$(cd "$(dirname "$0")" && pwd)
runtime=$(mktemp -d)
export XDG_RUNTIME_DIR=$runtime
Xvfb -displayfd 3 -screen 0 1280x800x24 -nolisten tcp 3>"$runtime/display" >/dev/null 2>&1 &
xvfb=$!
trap 'kill $xvfb 2>/dev/null || true; rm -rf "$runtime"' EXIT
for _ in $(seq 100); do [ -s "$runtime/display" ] && break; sleep 0.1; done
export DISPLAY=:$(cat "$runtime/display")
export QT_QPA_PLATFORM=xcb QT_ACCESSIBILITY=1 QT_LINUX_ACCESSIBILITY_ALWAYS_ON=1 NO_AT_BRIDGE=0
dbus-run-session -- bash -c '
  "$1" &
  program=$!
  trap "kill $program 2>/dev/null || true" EXIT
  /usr/bin/python3 "$2" "$(basename "$1")"
' check "$program" "$here/accessibility_check.py"
