#!/usr/bin/env bash
# Installs the Debian packages that building, running and testing Vanterra
# need: everything ./run, ./test (each of its stages) and the tools use, on a
# minimal Debian 12 with only apt. Quiet and without touching apt when
# everything is already there; fails loudly when a package cannot be had.
# --list prints the names, one a line, and installs nothing (the deps stage of
# ./test checks every file the builds read against them).
set -euo pipefail

packages=(
  # building: the program, its tests, the benchmarks and the fuzz target
  g++ cmake ninja-build make pkg-config
  clang libclang-rt-14-dev llvm
  libgtest-dev libgmock-dev libbenchmark-dev libhwy-dev nlohmann-json3-dev
  qt6-base-dev qt6-base-dev-tools qt6-translations-l10n libgl-dev libqt6svg6
  fonts-ipafont-gothic
  # checking: the tree is a git clone; its formatting and clang-tidy
  git clang-format clang-tidy
  # the real window, its screenshots and its accessibility tree
  xvfb xauth imagemagick xdotool x11-utils
  dbus at-spi2-core python3-pyatspi
  # the Debian package
  dpkg-dev file desktop-file-utils man-db lintian
  # the cross tests (64-bit ARM under qemu, WebAssembly under node) and the page
  googletest g++-aarch64-linux-gnu qemu-user emscripten
  chromium chromium-driver python3-selenium
  # the reports printed to PDF and read back
  poppler-utils
  # .ci/run: a minimal Debian root to run ./test in
  debootstrap
  # the R package and its checks (which compile through ccache)
  r-base-dev r-cran-rcpp r-cran-testthat ccache
)
# The model's tests for WebAssembly run under node, and emscripten needs it:
# Debian's, where the machine has none of its own.
command -v node >/dev/null 2>&1 || packages+=(nodejs)

if [ "${1:-}" = --list ]; then
  printf '%s\n' "${packages[@]}"
  exit 0
fi

missing=()
for p in "${packages[@]}"; do
  if ! dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed"; then
    missing+=("$p")
  fi
done
[ ${#missing[@]} -eq 0 ] && exit 0

if [ "$(id -u)" -ne 0 ]; then
  if command -v sudo >/dev/null 2>&1; then SUDO=sudo; else
    echo "install-deps: missing packages: ${missing[*]}; run as root to install them" >&2
    exit 1
  fi
else
  SUDO=
fi

echo "install-deps: installing ${missing[*]}" >&2
export DEBIAN_FRONTEND=noninteractive
if ! $SUDO apt-get update -qq; then
  echo "install-deps: apt-get update failed" >&2
  exit 1
fi
if ! $SUDO apt-get install -y -qq --no-install-recommends "${missing[@]}" >/tmp/vanterra-apt.log 2>&1; then
  cat /tmp/vanterra-apt.log >&2
  echo "install-deps: could not install: ${missing[*]}" >&2
  exit 1
fi
