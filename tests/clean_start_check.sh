#!/usr/bin/env bash
# Starts the program without XDG_RUNTIME_DIR, as root from a console would,
# and checks that it starts, and is still running 2 s later, without a warning.
set -euo pipefail
program=${1:?program}
log=$(mktemp)
env -u XDG_RUNTIME_DIR QT_QPA_PLATFORM=offscreen "$program" 2>"$log" &
pid=$!
sleep 2
if ! kill -TERM $pid 2>/dev/null; then
  status=0
  wait $pid || status=$?
  echo "FAIL: the program ended within 2 s (status $status), saying:"; cat "$log"; rm -f "$log"; exit 1
fi
wait $pid 2>/dev/null || true
if grep -q . "$log"; then echo "FAIL: the program said at start:"; cat "$log"; rm -f "$log"; exit 1; fi
rm -f "$log"
echo "the program starts without a word on standard error"
