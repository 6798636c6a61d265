#!/usr/bin/env bash
# Remakes docs/report.png: the two printed sheets of カタクリ's report page
# from examples/example.csv (the README's), as headless Chromium prints it on A4, side
# by side and kept small.
set -euo pipefail
cd "$(dirname "$0")/.."
tools/install-deps.sh
cmake -S . -B build -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo -DVANTERRA_BUILD_TESTS=OFF >/dev/null
cmake --build build
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
cp examples/example.csv "$work/example.csv"
(cd "$work" && PATH="$OLDPWD/build/batch:$PATH" vanterra-batch --quiet --report report -o table.csv example.csv)
chromium --headless=new --no-sandbox --disable-gpu --no-first-run --no-pdf-header-footer \
  --user-data-dir="$work/profile" --print-to-pdf="$work/page.pdf" "file://$work/report/カタクリ.html" >/dev/null 2>&1
pdftoppm -r 60 -png "$work/page.pdf" "$work/sheet"
mkdir -p docs
convert "$work"/sheet-*.png -bordercolor '#999999' -border 1 -bordercolor white -border 6 +append -colors 128 -strip \
  docs/report.png
