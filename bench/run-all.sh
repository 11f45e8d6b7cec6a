#!/usr/bin/env bash
# Builds the benchmarks in a release build and runs every benchmark binary
# to its end, then prints one line per device exchange: its requests against
# the floor's round trips (and the requests the protocol sends unanswered),
# its runs' time over the bare timer chain run beside each of them, and,
# beside that, its median run's time against the floor and the chain's.
# Fails when a binary exits non-zero: a crash, an exchange that failed (a
# benchmark reports a failed exchange with state.SkipWithError, and the
# harness's main then exits 1), or an exchange over (its runs more than
# 1.05 of the chain's time, or more requests than the floor's; the
# harness's main then exits 2). The time over the floor is not judged: a
# loaded machine's bare timers alone go over it, and the chain measured in
# the same run takes that load out.
#
# Usage: bash bench/run-all.sh [BUILD_FOLDER]   (default build/release-bench)
# BENCH_JOBS sets the build's parallel jobs; any further benchmark flags go
# in BENCH_FLAGS (for example --benchmark_filter=Update).
set -uo pipefail

root=$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)
build=${1:-"$root/build/release-bench"}
jobs=${BENCH_JOBS:-4}
read -r -a flags <<<"${BENCH_FLAGS:-}"

cmake -S "$root" -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=Release -DTALLOWIN_BUILD_TESTS=ON \
    -DTALLOWIN_BUILD_BENCHMARKS=ON >/dev/null || exit 1
mapfile -t targets < <(ninja -C "$build" -t targets all | sed -n 's/^\(bench_[a-z0-9_]*\): phony$/\1/p' | sort -u)
if [ "${#targets[@]}" -eq 0 ]; then
    echo "no benchmark targets (is Google Benchmark installed?)" >&2
    exit 1
fi
cmake --build "$build" -j "$jobs" --target "${targets[@]}" tallowin || exit 1

failed=()
over=()
exchanges=$(mktemp)
trap 'rm -f "$exchanges"' EXIT
run() {
    local name=$1
    shift
    echo "=== $name"
    local out
    out=$(mktemp)
    "$@" | tee "$out"
    local rc=${PIPESTATUS[0]}
    # The console report colours its lines; the exchange lines may follow
    # its last colour code on the same line.
    sed 's/\x1b\[[0-9;]*m//g' "$out" | grep '^exchange ' >>"$exchanges"
    rm -f "$out"
    if [ "$rc" -eq 2 ]; then
        echo "=== $name: an exchange over its chain or its requests" >&2
        over+=("$name")
    elif [ "$rc" -ne 0 ]; then
        echo "=== $name FAILED (exit $rc)" >&2
        failed+=("$name")
    fi
}

export QT_QPA_PLATFORM=${QT_QPA_PLATFORM:-offscreen}
for target in "${targets[@]}"; do
    case $target in
    bench_startup_window) ;; # started by bench_startup
    bench_startup)
        exe=$(find "$build/bench" -type f -name "$target" -perm -u+x | head -n 1)
        # The first mapped window needs an X server; offscreen otherwise.
        if command -v xvfb-run >/dev/null; then
            run "$target (Xvfb)" env -u QT_QPA_PLATFORM xvfb-run -a -s "-screen 0 1920x1080x24" "$exe" -n 5
        else
            run "$target (offscreen)" "$exe" -n 5
        fi
        ;;
    *)
        exe=$(find "$build/bench" -type f -name "$target" -perm -u+x | head -n 1)
        run "$target" "$exe" "${flags[@]}"
        ;;
    esac
done

echo
echo "=== exchanges (over when their time is above 1.05 of the chain run beside them or their requests above the floor's)"
sed 's/^exchange //' "$exchanges"
status=0
if [ "${#failed[@]}" -gt 0 ]; then
    echo "failed: ${failed[*]}" >&2
    status=1
fi
if [ "${#over[@]}" -gt 0 ] || grep -q ' OVER' "$exchanges"; then
    echo "over: $(grep -c ' OVER' "$exchanges") exchange(s), in ${over[*]}" >&2
    status=1
fi
[ "$status" -eq 0 ] && echo "every benchmark ran to its end, every exchange within its chain and its requests"
exit "$status"
