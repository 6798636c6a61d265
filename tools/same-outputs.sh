#!/usr/bin/env bash
# Shows that a change of the code's shape changed nothing vanterra-batch
# writes: builds the program of an earlier commit beside this tree's, runs
# both on every list of tests/red-lists and on a random list of 200 taxa,
# with one worker and with eight, writing every output (table, --excel table,
# record, sensitivity, report, charts and curves), and compares the files byte
# for byte. Both run under one name, writing to one folder, so that the
# command lines the report and the record show are the same; the minute the
# figures were made is masked in the HTML and the record, and charts that
# differ are compared again below their title line, which names the minute.
#
# usage: tools/same-outputs.sh COMMIT [BUILD]
#   COMMIT  the commit to compare with (e.g. the one before a move of code)
#   BUILD   a build tree of this tree holding batch/vanterra-batch (default
#           build-test); the earlier commit is built in build-same-outputs/.
# Exit status 0 when every file is the same, 1 otherwise (the differing files
# are named), 2 on a usage or build fault.
set -euo pipefail
cd "$(dirname "$0")/.."
commit=${1:?usage: tools/same-outputs.sh COMMIT [BUILD]}
build=${2:-build-test}
now=$build/batch/vanterra-batch
[ -x "$now" ] || { echo "same-outputs: no $now: build this tree first" >&2; exit 2; }
now=$(realpath "$now")
work=build-same-outputs
mkdir -p "$work"
work=$(cd "$work" && pwd)

# The earlier program, from a worktree of its own (kept, so a second run
# builds only what changed).
if [ ! -d "$work/src" ]; then git worktree add -q --detach "$work/src" "$commit"; fi
git -C "$work/src" checkout -q --detach "$commit"
cmake -S "$work/src" -B "$work/build" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo -DVANTERRA_BUILD_TESTS=OFF \
  -DVANTERRA_BUILD_PAGE=OFF >/dev/null
cmake --build "$work/build" --target vanterra-batch >/dev/null
before=$work/build/batch/vanterra-batch

lists=("$PWD"/tests/red-lists/*.csv "$PWD"/tests/red-lists/*.xls "$PWD"/tests/red-lists/*.xlsx)
python3 tools/random-red-list.py 200 >"$work/random-200.csv"
lists+=("$work/random-200.csv")

mkdir -p "$work/bin"
run() {  # program, output folder, list, jobs
  local out=$2 list=$3 jobs=$4 program=$work/bin/vanterra-batch
  ln -sfn "$1" "$program"
  rm -rf "$out" && mkdir -p "$out"
  # Run from the list's folder with its bare name, as both commands are the
  # same then and the report's "to reproduce" line names the same file.
  (cd "$(dirname "$list")" && "$program" --quiet -j "$jobs" --runs 300 --draws 40 -o "$out/table.csv" \
    --record "$out/record.jsonl" --sensitivity "$out/sensitivity.csv" --report "$out/report" \
    --chart "$out/chart" --curves "$out/curves" "$(basename "$list")" >"$out/stdout" 2>"$out/stderr") ||
    echo "exit $?" >"$out/status"
  (cd "$(dirname "$list")" && "$program" --quiet --excel --runs 50 --draws 0 "$(basename "$list")" \
    >"$out/excel.csv" 2>/dev/null) || true
  # The minute the report was made, and the version of the program that made it.
  find "$out" -type f \( -name '*.html' -o -name '*.jsonl' \) -print0 |
    xargs -0 -r sed -i -E 's/[0-9]{4}-[0-9]{2}-[0-9]{2} [0-9]{2}:[0-9]{2}( UTC)?/DATE/g'
}

differ=0
for list in "${lists[@]}"; do
  for jobs in 1 8; do
    name=$(basename "$list").j$jobs
    mkdir -p "$work/before" "$work/now"
    run "$before" "$work/out" "$list" "$jobs"
    rm -rf "$work/before/$name" && mv "$work/out" "$work/before/$name"
    run "$now" "$work/out" "$list" "$jobs"
    rm -rf "$work/now/$name" && mv "$work/out" "$work/now/$name"
    diff -r -q "$work/before/$name" "$work/now/$name" | while IFS= read -r line; do
      # "Files A and B differ": charts whose pixels below the title are the same pass.
      if [[ $line =~ ^Files\ (.*\.png)\ and\ (.*\.png)\ differ$ ]]; then
        pixels=$(compare -metric AE -crop +0+30 "${BASH_REMATCH[1]}" "${BASH_REMATCH[2]}" null: 2>&1 || true)
        [ "$pixels" = 0 ] && continue
      fi
      echo "$line"
    done >"$work/diff.txt" || true
    if [ -s "$work/diff.txt" ]; then
      differ=1
      echo "same-outputs: $(basename "$list") with -j $jobs differs:" >&2
      head -20 "$work/diff.txt" >&2
    fi
  done
done
files=$(find "$work/now" -type f | wc -l)
if ((differ)); then
  echo "same-outputs: outputs differ from $commit's" >&2
  exit 1
fi
echo "same-outputs: ${#lists[@]} lists, -j 1 and -j 8: all $files files as $(git rev-parse --short "$commit") wrote them"
