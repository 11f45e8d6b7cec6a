#!/usr/bin/env bash
# Writes cmake/test-costs.txt, the seconds each test took, from a build
# folder's last test run (CTest's own figures in
# Testing/Temporary/CTestCostData.txt), for CTest to start the costliest
# tests first in a build folder that has not run them yet. Run it after a
# full run of the test command (bash .ci/run) when the tests' lengths or
# their shards have changed much; the benchmarks keep a cost of their own
# (bench/CMakeLists.txt) and are left out.
#
#   bash scripts/test-costs.sh [build-folder]     (default: build/test)
set -euo pipefail

root="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
dir="${1:-$root/build/test}"
data="$dir/Testing/Temporary/CTestCostData.txt"
[ -f "$data" ] || { echo "no $data: run the tests first" >&2; exit 1; }
out="$root/cmake/test-costs.txt"

{
  echo "# Seconds each test took in the test command's run, for the order CTest"
  echo "# starts them in (cmake/Tallowin.cmake, tallowin_test_cost); written by"
  echo "# scripts/test-costs.sh."
  # Lines "<name> <runs> <mean seconds>" up to the list of failed tests.
  awk '/^---/ { exit } NF == 3 && $1 !~ /^bench_/ { printf "%s %.1f\n", $1, $3 }' "$data" | LC_ALL=C sort
} > "$out.tmp"
mv -f "$out.tmp" "$out"
echo "wrote $out ($(grep -vc '^#' "$out") tests)"
