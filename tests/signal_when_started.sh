#!/bin/sh
# signal_when_started.sh SIGNAL FOLDER COMMAND...: runs COMMAND and, once
# FOLDER holds a file (the run is under way: its handlers are set and it is
# writing), sends it SIGNAL and waits for it; exits with its status. A fixed
# delay would signal a program that has not started yet on a loaded machine.
# After a minute without a file it signals all the same.
signal=$1 folder=$2
shift 2
"$@" &
pid=$!
tries=0
while [ -z "$(ls -A "$folder" 2>/dev/null)" ] && [ "$tries" -lt 1200 ] && kill -0 "$pid" 2>/dev/null; do
  sleep 0.05
  tries=$((tries + 1))
done
kill -s "$signal" "$pid" 2>/dev/null
wait "$pid"
