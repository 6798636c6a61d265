#!/usr/bin/env bash
# The shipped examples say what the program does with them: the CP932 list
# (as Excel saves it) gives vanterra-batch's table of the UTF-8 list byte for
# byte, and the window's example survey gives the initial plants and rates
# that examples/window-survey.txt states (vanterra-batch's Monte Carlo rates
# are the window's after a fresh start).
# usage: examples_check.sh VANTERRA-BATCH EXAMPLES-FOLDER WORK-FOLDER
set -euo pipefail
batch=${1:?path of vanterra-batch}
examples=${2:?the examples folder}
work=${3:?a folder to work in}
mkdir -p "$work"
fail() { echo "examples_check: $*" >&2; exit 1; }

"$batch" --quiet -o "$work/utf8.csv" "$examples/example.csv"
"$batch" --quiet -o "$work/cp932.csv" "$examples/example-cp932.csv"
cmp -s "$work/utf8.csv" "$work/cp932.csv" || fail "example-cp932.csv gives another table than example.csv"
# It is the file as Excel writes it: CP932 bytes (not UTF-8), CR LF line ends.
if iconv -f UTF-8 -t UTF-8 "$examples/example-cp932.csv" >/dev/null 2>&1; then fail "example-cp932.csv reads as UTF-8"; fi
[ "$(grep -c $'\r$' "$examples/example-cp932.csv")" = "$(wc -l <"$examples/example-cp932.csv")" ] ||
  fail "example-cp932.csv has a line that does not end in CR LF"

field() { sed -n "s/^$1: *//p" "$examples/window-survey.txt"; }
read -r -a abundance <<<"$(field abundance)"
read -r -a change <<<"$(field change)"
runs=$(field runs)
stated=$(sed -n '/^# After a fresh start/,$p' "$examples/window-survey.txt" | tr -d '#' | tr -s ' \n' ' ')
{
  echo "taxon,a1,a2,a3,a4,c1,c2,c3,c4,c5,c6,runs"
  echo "window,$(IFS=,; echo "${abundance[*]},${change[*]}"),$runs"
} >"$work/window.csv"
"$batch" --quiet --draws 0 -o "$work/window-table.csv" "$work/window.csv"
shown=$(python3 - "$work/window-table.csv" <<'PY'
import csv, sys
row = next(csv.DictReader(open(sys.argv[1], encoding='utf-8')))
print(row['runs'], row['initial_plants'], ' '.join(row[f'mc_{y:03d}'] for y in range(0, 101, 10)))
PY
)
read -r shown_runs shown_plants shown_rates <<<"$shown"
for expected in "(runs made) $shown_runs," "(initial plants) $shown_plants" " $shown_rates "; do
  [[ $stated == *"$expected"* ]] || fail "window-survey.txt does not state '$expected' (vanterra-batch: $shown)"
done
echo "examples_check: the CP932 list reads as the UTF-8 one; the window's example gives $shown_rates"
