#!/usr/bin/env bash
# Builds the benchmarks optimised and runs them all in one process; the last
# lines are the speed ratios per mesh-step (see README, Speed), the very last
# the period step's cost over the bare random source's on the reference survey.
# Repetitions of the benchmarks are interleaved at random, so that a spell in
# which the machine runs slower (another load on the same core) falls on all
# of them alike rather than on whichever ran then.
set -euo pipefail
cd "$(dirname "$0")/.."
tools/install-deps.sh
cmake -S . -B build-bench -G Ninja -DCMAKE_BUILD_TYPE=Release -DVANTERRA_BUILD_TESTS=OFF -DVANTERRA_BUILD_BENCH=ON >/dev/null
cmake --build build-bench
exec build-bench/bench/vanterra_bench --benchmark_repetitions=7 --benchmark_enable_random_interleaving=true "$@"
