#!/usr/bin/env bash
# Runs some of a GoogleTest program's tests, picked by a filter, and fails
# unless at least the expected number of them ran and passed: a test renamed
# out of the filter, a filter that matches nothing, or a test that skipped
# itself fails here rather than passing having checked less.
#   gtest_subset.sh PROGRAM EXPECTED FILTER
set -euo pipefail
program=${1:?program} expected=${2:?expected number of tests} filter=${3:?gtest filter}
log=$(mktemp)
trap 'rm -f "$log"' EXIT
status=0
"$program" --gtest_filter="$filter" >"$log" 2>&1 || status=$?
cat "$log"
passed=$(sed -n -E 's/^\[  PASSED  \] ([0-9]+) tests?\..*/\1/p' "$log" | tail -1)
if ((status != 0)); then
  echo "FAIL: $(basename "$program") exited with status $status" >&2
  exit 1
fi
if [ -z "$passed" ]; then
  echo "FAIL: $(basename "$program") did not say how many tests passed" >&2
  exit 1
fi
if ((passed < expected)); then
  echo "FAIL: $passed tests of $filter passed, not the $expected expected: was one renamed, removed or skipped?" >&2
  exit 1
fi
echo "$passed tests of $filter ran and passed (at least $expected expected)"
