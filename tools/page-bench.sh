#!/usr/bin/env bash
# Builds the browser page and the desktop window optimised and times a
# Calculate of 10,000 runs of the reference survey in each, in one run; the
# last line is the ratio, page over window.
set -euo pipefail
cd "$(dirname "$0")/.."
tools/install-deps.sh
cmake -S . -B build-page-bench -G Ninja -DCMAKE_BUILD_TYPE=Release -DVANTERRA_BUILD_TESTS=ON >/dev/null
cmake --build build-page-bench --target vanterra_page vanterra_desktop_figures
exec /usr/bin/python3 tools/page_bench.py --page build-page-bench/web-page/web/vanterra.html \
  --desktop build-page-bench/tests/vanterra_desktop_figures --chromium "$(command -v chromium)" \
  --chromedriver "$(command -v chromedriver)" "$@"
