#!/usr/bin/env bash
# Sets up a Debian 12 machine for Tallowin, builds it, and then either starts
# the application ("run") or runs every test ("test"; "test-sanitize" under
# the sanitizers). Safe to run again:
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
  test|test-sanitize)
    # The benchmarks are built too, and each runs once among the tests
    # (label "bench"): its exchanges must succeed within their requests.
    # "test" (CI's) builds without the sanitizers, with the layers under the
    # emulated exchanges at -O1 and line tables only; "test-sanitize" runs
    # the same tests under AddressSanitizer and UBSan, in a build of its own.
    if [ "$mode" = test ]; then
      dir="$root/build/test"
      build "$dir" -DCMAKE_BUILD_TYPE=Debug -DCMAKE_CXX_FLAGS_DEBUG=-g1 -DTALLOWIN_SANITIZE=OFF \
        -DTALLOWIN_QUICK_LAYERS=ON -DTALLOWIN_BUILD_BENCHMARKS=ON -DTALLOWIN_WERROR=ON
    else
      dir="$root/build/sanitize"
      build "$dir" -DCMAKE_BUILD_TYPE=Debug -DTALLOWIN_SANITIZE=ON -DTALLOWIN_QUICK_LAYERS=ON \
        -DTALLOWIN_BUILD_BENCHMARKS=ON -DTALLOWIN_WERROR=ON
      export ASAN_OPTIONS="detect_leaks=0:abort_on_error=1"
      export UBSAN_OPTIONS="print_stacktrace=1:halt_on_error=1"
    fi
    export QT_QPA_PLATFORM=offscreen
    cd "$dir"
    # The walks spend part of their time waiting for their X server: one
    # test more than there are cores keeps the cores busy meanwhile.
    ctest --output-on-failure -j "$((jobs + 1))" --timeout 900
    ;;
  *)
    echo "usage: $0 run|test|test-sanitize" >&2
    exit 2
    ;;
esac
