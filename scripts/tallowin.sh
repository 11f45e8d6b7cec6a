#!/usr/bin/env bash
# Sets up a Debian 12 machine for Tallowin, builds it, and then either starts
# the application ("run") or runs every test ("test"). Safe to run again:
# packages already installed and an up-to-date build are left as they are.
set -euo pipefail

mode="${1:-run}"
root="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
jobs="$(nproc 2>/dev/null || echo 2)"

packages=(
  build-essential cmake ninja-build pkg-config ccache mold lld
  qt6-base-dev qt6-svg-dev qt6-tools-dev qt6-l10n-tools qt6-translations-l10n libgl-dev
  libhidapi-dev libudev-dev libfontconfig-dev libgtest-dev libbenchmark-dev
  fonts-dejavu-core fonts-noto-cjk desktop-file-utils appstream
  xvfb xauth openbox libxtst-dev xdotool
)

install_missing() {
  local missing=()
  for p in "${packages[@]}"; do
    dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed" || missing+=("$p")
  done
  [ ${#missing[@]} -eq 0 ] && return 0
  echo "Installing: ${missing[*]}"
  local sudo=""
  [ "$(id -u)" -eq 0 ] || sudo="sudo"
  $sudo apt-get update -qq
  DEBIAN_FRONTEND=noninteractive $sudo apt-get install -y -qq --no-install-recommends "${missing[@]}"
}

build() {
  local dir="$1"; shift
  cmake -S "$root" -B "$dir" -G Ninja "$@" >/dev/null
  cmake --build "$dir" -j "$jobs"
}

install_missing

case "$mode" in
  run)
    build "$root/build/release" -DCMAKE_BUILD_TYPE=RelWithDebInfo -DTALLOWIN_BUILD_TESTS=OFF
    exec "$root/build/release/src/app/tallowin"
    ;;
  test)
    # The benchmarks are built too, and each runs once among the tests
    # (label "bench"): its exchanges must succeed within their requests.
    build "$root/build/test" -DCMAKE_BUILD_TYPE=Debug -DTALLOWIN_SANITIZE=ON -DTALLOWIN_BUILD_BENCHMARKS=ON \
      -DTALLOWIN_WERROR=ON
    export QT_QPA_PLATFORM=offscreen
    export ASAN_OPTIONS="detect_leaks=0:abort_on_error=1"
    export UBSAN_OPTIONS="print_stacktrace=1:halt_on_error=1"
    cd "$root/build/test"
    # The walks spend part of their time waiting for their X server: one
    # test more than there are cores keeps the cores busy meanwhile.
    ctest --output-on-failure -j "$((jobs + 1))" --timeout 900
    ;;
  *)
    echo "usage: $0 run|test" >&2
    exit 2
    ;;
esac
