#!/usr/bin/env bash
# The R package as ./test checks it: the source tarball made by
# tools/r-package.py and checked with `R CMD check --no-manual`, which must
# find no ERROR, WARNING or NOTE; its tests then also compare assess() with
# vanterra-batch on the project's red lists and simulate() with the window's
# recorded figures. Then the tarball is installed once more without wide
# vectors (VANTERRA_VECTOR_STEP=OFF) and its tests run again: the plain step
# and walks give the same figures. Everything is made in build-r/.
set -euo pipefail
cd "$(dirname "$0")/.."
root=$PWD
export MAKEFLAGS="-j$(nproc)"
mkdir -p build-r
# The package's C++ compiled through ccache where it is there, as the trees
# are, whatever folder R compiles it in.
export CCACHE_NOHASHDIR=true
if command -v ccache >/dev/null 2>&1; then
  echo "CXX20 = ccache $(R CMD config CXX20)" >build-r/ccache.mk
  export R_MAKEVARS_USER=$root/build-r/ccache.mk
fi

# vanterra-batch, from the test tree where ./test has built it.
if [[ -f build-test/CMakeCache.txt ]]; then
  tree=build-test
else
  tree=build-r/cmake
  cmake -S . -B "$tree" -G Ninja -DVANTERRA_BUILD_TESTS=OFF -DCMAKE_BUILD_TYPE=RelWithDebInfo >/dev/null
fi
cmake --build "$tree" --target vanterra-batch >/dev/null
export VANTERRA_BATCH=$root/$tree/batch/vanterra-batch
export VANTERRA_SOURCE_DIR=$root

tarball=$(tools/r-package.py --out build-r | tail -1)
cd build-r
R CMD check --no-manual "$tarball" >check.log 2>&1 || true
if ! grep -qx 'Status: OK' check.log; then
  grep -E -A12 'ERROR|WARNING|NOTE' check.log >&2 || tail -40 check.log >&2
  echo "r-check: R CMD check did not pass cleanly (build-r/check.log)" >&2
  exit 1
fi
echo "r-check: R CMD check: Status: OK"

rm -rf plain && mkdir plain
R CMD INSTALL --configure-vars=VANTERRA_VECTOR_STEP=OFF -l plain "$tarball" >plain.log 2>&1 ||
  { tail -40 plain.log >&2; exit 1; }
grep -q 'the plain period step' plain.log || { echo "r-check: the plain build used wide vectors" >&2; exit 1; }
(cd vanterra/tests && R_LIBS=$root/build-r/plain Rscript -e \
  'library(testthat); library(vanterra); test_dir("testthat", stop_on_failure = TRUE)' >"$root/build-r/plain-tests.log" 2>&1) ||
  { tail -40 plain-tests.log >&2; echo "r-check: the plain build's tests failed" >&2; exit 1; }
echo "r-check: without wide vectors: $(grep -o '\[ FAIL.*\]' plain-tests.log | tail -1)"
