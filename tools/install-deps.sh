#!/usr/bin/env bash
# Installs the Debian packages that building, running and testing Vanterra need.
# Quiet and without touching apt when everything is already there; fails loudly
# when a package cannot be had.
set -euo pipefail

packages=(
  g++ cmake ninja-build make pkg-config
  clang libclang-rt-14-dev
  libgtest-dev libgmock-dev libbenchmark-dev libhwy-dev
  qt6-base-dev qt6-base-dev-tools qt6-translations-l10n libgl-dev libqt6svg6
  fonts-ipafont-gothic
  xvfb xauth imagemagick xdotool x11-utils
  dpkg-dev file desktop-file-utils man-db lintian
  googletest g++-aarch64-linux-gnu qemu-user emscripten
  dbus at-spi2-core python3-pyatspi
  chromium chromium-driver python3-selenium
)
# The model's tests for WebAssembly run under node, and emscripten needs it:
# Debian's, where the machine has none of its own.
command -v node >/dev/null 2>&1 || packages+=(nodejs)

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
