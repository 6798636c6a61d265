#!/usr/bin/env bash
# Builds the browser page, the desktop window and vanterra-batch optimised
# and times them side by side in one run (tools/page_bench.py): a Calculate
# of 10,000 runs of the reference survey, page over window; 一括評価 of a
# random list of 2,000 taxa, page over vanterra-batch -j 2; and the period
# step under node, wide over plain. The last three lines are those ratios.
set -euo pipefail
cd "$(dirname "$0")/.."
tools/install-deps.sh
cmake -S . -B build-page-bench -G Ninja -DCMAKE_BUILD_TYPE=Release -DVANTERRA_BUILD_TESTS=ON >/dev/null
cmake --build build-page-bench --target vanterra_page vanterra_desktop_figures vanterra-batch
NODE_PATH=/usr/share/nodejs cmake --build build-page-bench/web-page --target vanterra_step_under_node
exec /usr/bin/python3 tools/page_bench.py --page build-page-bench/web-page/web/vanterra.html \
  --desktop build-page-bench/tests/vanterra_desktop_figures --batch build-page-bench/batch/vanterra-batch \
  --step-under-node build-page-bench/web-page/bench/vanterra_step_under_node.js --chromium "$(command -v chromium)" \
  --chromedriver "$(command -v chromedriver)" "$@"
