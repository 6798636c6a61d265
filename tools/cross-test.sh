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

cross_test() {  # target, toolchain file under cmake/toolchains
  local dir=build-$1 start=$SECONDS
  cmake -S . -B "$dir" -G Ninja -DCMAKE_TOOLCHAIN_FILE="$PWD/cmake/toolchains/$2.cmake" \
    -DCMAKE_BUILD_TYPE=Release -DVANTERRA_TEST_CODE_FLAGS=-O1 -DVANTERRA_MODEL_ONLY=ON -DVANTERRA_BUILD_TESTS=ON \
    >/dev/null
  cmake --build "$dir" -j "$jobs"
  ctest --test-dir "$dir" -j "$jobs" --output-on-failure
  echo "cross-test: $1 built and tested in $((SECONDS - start)) s"
}

targets=("$@")
[ ${#targets[@]} -eq 0 ] && targets=(aarch64 wasm)
for target in "${targets[@]}"; do
  case $target in
    aarch64) cross_test aarch64 aarch64-linux-gnu ;;
    wasm) cross_test wasm emscripten ;;
    *) echo "cross-test: unknown target $target (aarch64, wasm)" >&2; exit 2 ;;
  esac
done
