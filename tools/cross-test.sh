#!/usr/bin/env bash
# Builds the model's tests for other processors and runs them there, through
# an emulator: 64-bit ARM Linux under qemu-user, and WebAssembly under node.
# Every test that pins exact results must pass on each, as on x86-64. Prints
# how long each target took. Arguments, if any, name the targets to run
# (aarch64, wasm).
set -euo pipefail
cd "$(dirname "$0")/.."
tools/install-deps.sh
jobs=$(nproc)

toolchain() {  # target: its toolchain file under cmake/toolchains
  case $1 in
    aarch64) echo aarch64-linux-gnu ;;
    wasm) echo emscripten ;;
    *) echo "cross-test: unknown target $1 (aarch64, wasm)" >&2; return 2 ;;
  esac
}

build_target() {  # target
  local dir=build-$1 start=$SECONDS toolchain
  toolchain=$(toolchain "$1")
  cmake -S . -B "$dir" -G Ninja -DCMAKE_TOOLCHAIN_FILE="$PWD/cmake/toolchains/$toolchain.cmake" \
    -DCMAKE_BUILD_TYPE=Release -DVANTERRA_TEST_CODE_FLAGS=-O1 -DVANTERRA_MODEL_ONLY=ON -DVANTERRA_BUILD_TESTS=ON \
    >/dev/null
  cmake --build "$dir" -j "$jobs"
  echo "cross-test: $1 built in $((SECONDS - start)) s"
}

test_target() {  # target: its tests, their output into its build tree
  local start=$SECONDS
  ctest --test-dir "build-$1" --output-on-failure --no-tests=error >"build-$1/cross-test.log" 2>&1
  local status=$?
  echo "cross-test: $1 tested in $((SECONDS - start)) s" >>"build-$1/cross-test.log"
  return $status
}

targets=("$@")
[ ${#targets[@]} -eq 0 ] && targets=(aarch64 wasm)
for target in "${targets[@]}"; do toolchain "$target" >/dev/null || exit 2; done
# A target's tests run in one process under its emulator, on one core: beside
# the next target's build, which then has the other.
testers=()
for target in "${targets[@]}"; do
  build_target "$target"
  test_target "$target" &
  testers+=($!)
done
failed=0
for i in "${!targets[@]}"; do
  wait "${testers[$i]}" || failed=1
  cat "build-${targets[$i]}/cross-test.log"
done
exit $failed
