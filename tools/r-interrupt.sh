#!/usr/bin/env bash
# Ctrl-C at a terminal, as an R user presses it: starts R under tmux, has it
# assess one taxon with the most draws (minutes of work), presses Ctrl-C in
# the pane after 3 s and prints how long R took to come back to its prompt,
# which must be under a second. Run by hand (it needs tmux, and times a
# terminal): R_LIBS=build-r/lib tools/r-interrupt.sh
set -euo pipefail
command -v tmux >/dev/null || { echo "r-interrupt: needs tmux" >&2; exit 2; }
session="r-interrupt-$$"
out=$(mktemp -d)
trap 'tmux kill-session -t "$session" 2>/dev/null || true; rm -rf "$out"' EXIT
cat >"$out/go.R" <<EOF
library(vanterra)
survey <- data.frame(taxon = "Reference survey", a1 = 100, a2 = 50, a3 = 30, a4 = 20,
                     c1 = 6, c2 = 10, c3 = 20, c4 = 30, c5 = 50, c6 = 100)
writeLines("started", "$out/started")
r <- tryCatch(assess(survey, runs = 10, draws = 100000), interrupt = function(e) "interrupted")
writeLines(format(as.numeric(Sys.time()), digits = 17), "$out/back")
EOF
tmux new-session -d -s "$session" -x 120 -y 30 "R --quiet --no-save --no-restore; sleep 30"
tmux send-keys -t "$session" "source('$out/go.R')" Enter
for _ in $(seq 100); do [[ -f $out/started ]] && break; sleep 0.2; done
sleep 3
pressed=$(date +%s.%N)
tmux send-keys -t "$session" C-c
for _ in $(seq 300); do [[ -f $out/back ]] && break; sleep 0.05; done
[[ -f $out/back ]] || { echo "r-interrupt: R did not come back within 15 s of Ctrl-C" >&2; exit 1; }
took=$(python3 -c "print(f'{float(open(\"$out/back\").read()) - $pressed:.3f}')")
echo "r-interrupt: R came back ${took} s after Ctrl-C"
python3 -c "import sys; sys.exit(0 if $took < 1 else 1)" || { echo "r-interrupt: over a second" >&2; exit 1; }
