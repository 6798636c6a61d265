#!/usr/bin/env bash
# Remakes docs/screenshot.png: the window under Xvfb after a Calculate of the
# window's example survey (examples/window-survey.txt), cropped to the window
# and kept small.
set -euo pipefail
cd "$(dirname "$0")/.."
tools/install-deps.sh
cmake -S . -B build -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo -DVANTERRA_BUILD_TESTS=OFF >/dev/null
cmake --build build
shot=$(mktemp --suffix=.png)
tools/screenshot.sh build/app/Vanterra "$shot" --calculate
mkdir -p docs
convert "$shot" -crop 872x653+394+80 +repage -colors 64 -strip docs/screenshot.png
rm -f "$shot"
