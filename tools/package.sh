#!/usr/bin/env bash
# Builds the Debian package vanterra_<version>_amd64.deb into build/.
set -euo pipefail
cd "$(dirname "$0")/.."
tools/install-deps.sh
cmake -S . -B build -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo -DVANTERRA_BUILD_TESTS=OFF >/dev/null
cmake --build build
(cd build && cpack -G DEB)
