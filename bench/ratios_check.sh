#!/usr/bin/env bash
# Runs the benchmark program and fails unless it exited 0 and printed each
# named ratio ("NAME ratio: X") as a positive number: a ratio of 0.00 means a
# benchmark it is formed from did not run.
#   ratios_check.sh NAME... -- PROGRAM [ARGUMENT...]
set -euo pipefail
names=()
while [ $# -gt 0 ] && [ "$1" != -- ]; do names+=("$1"); shift; done
[ $# -gt 1 ] && [ ${#names[@]} -gt 0 ] || { echo "usage: ratios_check.sh NAME... -- PROGRAM [ARGUMENT...]" >&2; exit 2; }
shift
log=$(mktemp)
trap 'rm -f "$log"' EXIT
status=0
"$@" >"$log" 2>&1 || status=$?
cat "$log"
if ((status != 0)); then
  echo "FAIL: $(basename "$1") exited with status $status" >&2
  exit 1
fi
for name in "${names[@]}"; do
  value=$(awk -v line="$name ratio:" 'index($0, line) == 1 { print substr($0, length(line) + 2) }' "$log" | tail -1)
  if [ -z "$value" ]; then
    echo "FAIL: no \"$name ratio\" in the output" >&2
    exit 1
  fi
  if ! [[ $value =~ ^[0-9]+(\.[0-9]+)?$ ]] || ! awk -v v="$value" 'BEGIN { exit !(v > 0) }'; then
    echo "FAIL: \"$name ratio\" is $value, not a positive number: did its benchmarks run?" >&2
    exit 1
  fi
done
echo "ratios ${names[*]}: positive"
