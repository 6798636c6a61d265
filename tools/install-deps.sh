#!/usr/bin/env bash
# Installs the Debian packages that building, running and testing Vanterra
# need, on a minimal Debian 12 with only apt, in sets:
#
#   window    building and running the window and vanterra-batch (./run)
#   page      the browser page, vanterra.html (./run --page)
#   r         the R package and its checks (the r stage of ./test)
#   format gcc clang tidy portable tsan cross fuzz deps
#             what each stage of ./test adds (./test installs those it runs)
#   ci        .ci/run's fresh Debian root
#   all       every set (the default with no set named)
#
#   tools/install-deps.sh [SET...]          installs what the sets need and is missing
#   tools/install-deps.sh --list [SET...]   prints their packages, one a line
#
# Quiet and without touching apt when everything is already there; otherwise
# it says how many packages apt brings and how far it has got, and where apt's
# log is. Fails loudly when a package cannot be had. The deps stage of ./test
# (tools/check-deps.py) checks each set against the files its builds read.
set -euo pipefail

declare -A adds includes
# Compilers and build tools, the model's wide vectors, Qt and the window's font.
adds[window]="g++ cmake ninja-build make pkg-config libhwy-dev nlohmann-json3-dev
  qt6-base-dev qt6-base-dev-tools qt6-translations-l10n libgl-dev libqt6svg6 fonts-ipafont-gothic"
# emscripten needs node: Debian's, where the machine has none of its own.
adds[page]="emscripten"
command -v node >/dev/null 2>&1 || adds[page]+=" nodejs"
adds[r]="r-base-dev r-cran-rcpp r-cran-testthat r-cran-callr r-cran-knitr r-cran-markdown r-cran-ggplot2 ccache"
includes[r]="window"
adds[format]="git clang-format"
# The test tree: GoogleTest and the benchmarks; the real window under Xvfb, its
# screenshots and its accessibility tree; the Debian package; the page driven
# in headless Chromium; the reports printed to PDF and read back.
adds[gcc]="libgtest-dev libgmock-dev libbenchmark-dev
  xvfb xauth imagemagick xdotool x11-utils dbus at-spi2-core python3-pyatspi
  dpkg-dev file desktop-file-utils man-db lintian
  chromium chromium-driver python3-selenium poppler-utils"
includes[gcc]="window page"
# The sanitized trees run the GCC tree's tests (the page's left out), so
# they need what those tests run: the browser, Xvfb, the package tools.
adds[clang]="clang libclang-rt-14-dev llvm"
includes[clang]="gcc"
adds[tidy]="clang-tidy"
includes[tidy]="clang"
# GoogleTest's CMake package reads GoogleMock's targets too.
adds[portable]="libgtest-dev libgmock-dev"
includes[portable]="window"
adds[tsan]=""
includes[tsan]="gcc"
# The model's tests for 64-bit ARM under qemu (GoogleTest from its sources)
# and for WebAssembly under node.
adds[cross]="googletest g++-aarch64-linux-gnu qemu-user"
includes[cross]="window page"
# CMake archives clang's objects with llvm-ar where it is installed.
adds[fuzz]="clang libclang-rt-14-dev llvm"
includes[fuzz]="window"
adds[deps]="python3"
adds[ci]="git debootstrap"
sets_in_order="window page r format gcc clang tidy portable tsan cross fuzz deps ci"

packages=()
declare -A named_set named_package
add_set() {  # name: its packages and those of the sets it includes, once each
  local set=$1 p s
  [ -n "${named_set[$set]:-}" ] && return
  named_set[$set]=1
  if [ "$set" = all ]; then
    for s in $sets_in_order; do add_set "$s"; done
    return
  fi
  if [ -z "${adds[$set]+set}" ]; then
    echo "install-deps: no set $set (sets: $sets_in_order all)" >&2
    exit 2
  fi
  for s in ${includes[$set]:-}; do add_set "$s"; done
  for p in ${adds[$set]}; do
    [ -n "${named_package[$p]:-}" ] && continue
    named_package[$p]=1
    packages+=("$p")
  done
}

list=false
if [ "${1:-}" = --list ]; then
  list=true
  shift
fi
[ $# -gt 0 ] || set -- all
for set in "$@"; do add_set "$set"; done

if $list; then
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

log=${TMPDIR:-/tmp}/vanterra-apt.log
say() { echo "install-deps: $*" >&2; }
say "for $*: ${#missing[@]} packages missing: ${missing[*]}"
say "apt's log: $log"
export DEBIAN_FRONTEND=noninteractive
say "updating apt's package lists"
if ! $SUDO apt-get update >"$log" 2>&1; then
  tail -20 "$log" >&2
  say "apt-get update failed (its log's end above)"
  exit 1
fi
# What apt will bring with them: its count and size, from a dry run.
summary=$($SUDO apt-get install --assume-no --no-install-recommends "${missing[@]}" 2>&1 || true)
# The packages it unpacks and sets up: those it upgrades as well as the new.
total=$(sed -n 's/^\([0-9]*\) upgraded, \([0-9]*\) newly installed.*/\1 + \2/p' <<<"$summary")
total=$((${total:-0}))
size=$(sed -n 's/^Need to get \([0-9.,]* [kMG]*B\).*/\1/p' <<<"$summary")
((total > 0)) || total=${#missing[@]}
say "installing $total packages${size:+ ($size to download)}"

# apt's own lines go to the log; here a line at each tenth of the packages
# downloaded and at each tenth of the unpacking and setting up, with the time.
progress() {
  local line downloaded=0 unpacked=0 set_up=0 shown_download=0 shown_install=0 tenth begin=$SECONDS
  while IFS= read -r line; do
    printf '%s\n' "$line" >>"$log"
    case $line in
      Get:*)
        downloaded=$((downloaded + 1))
        tenth=$((downloaded * 10 / total))
        ((tenth > shown_download)) || continue
        shown_download=$tenth
        say "downloaded $downloaded of $total packages ($((SECONDS - begin)) s)"
        continue
        ;;
      Unpacking\ *) unpacked=$((unpacked + 1)) ;;
      Setting\ up\ *) set_up=$((set_up + 1)) ;;
      *) continue ;;
    esac
    tenth=$(((unpacked + set_up) * 10 / (2 * total)))
    ((tenth <= 10)) || tenth=10
    ((tenth > shown_install)) || continue
    shown_install=$tenth
    say "$((tenth * 10)) %: unpacked $unpacked and set up $set_up of $total packages ($((SECONDS - begin)) s)"
  done
}
if ! $SUDO apt-get install -y --no-install-recommends "${missing[@]}" 2>&1 | progress; then
  tail -20 "$log" >&2
  say "could not install: ${missing[*]} (the end of apt's log $log above)"
  exit 1
fi
say "done: ${#missing[@]} packages named, $total installed or upgraded"
