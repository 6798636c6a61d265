#!/usr/bin/env bash
# Builds the benchmarks optimised and runs them all in one process; the last
# line is the period step's cost over the bare random source's, per mesh-step.
set -euo pipefail
cd "$(dirname "$0")/.."
tools/install-deps.sh
cmake -S . -B build-bench -G Ninja -DCMAKE_BUILD_TYPE=Release -DVANTERRA_BUILD_TESTS=OFF -DVANTERRA_BUILD_BENCH=ON >/dev/null
cmake --build build-bench
exec build-bench/bench/vanterra_bench --benchmark_repetitions=5 "$@"
