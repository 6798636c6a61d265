#!/usr/bin/env bash
# Runs clang-tidy with the tree's .clang-tidy over the program's C++ sources
# (and the headers they include) in a build tree's compile_commands.json;
# fails on any finding. The tests and benchmarks are left out: they are most
# of its time (GoogleTest's headers in every file) and none of the program.
set -euo pipefail
cd "$(dirname "$0")/.."
build=${1:?build tree with compile_commands.json}
sources="^$PWD/(extended|model|calc|chart|platform|redlist|assess|report|driver|app|batch)/.*\.cpp\$"
# The files it will check: none would pass having checked nothing.
files=$(grep -o '"file": *"[^"]*"' "$build/compile_commands.json" | sed 's/^"file": *"//; s/"$//' | grep -c -E "$sources" ||
  true)
if ((files == 0)); then
  echo "check-tidy: no program source in $build/compile_commands.json to check" >&2
  exit 1
fi
log=$(mktemp)
trap 'rm -f "$log"' EXIT
if ! run-clang-tidy -quiet -p "$build" -j "$(nproc)" "$sources" \
    >"$log" 2>&1 || grep -q -E '(warning|error):' "$log"; then
  grep -E -A3 '(warning|error):' "$log" >&2 || cat "$log" >&2
  echo "check-tidy: clang-tidy found the above" >&2
  exit 1
fi
echo "check-tidy: $files files checked"
