#!/usr/bin/env bash
# Prints what the last build of a build folder cost, from its .ninja_log:
# the totals (steps, CPU seconds compiling and linking, wall time), the ten
# slowest translation units and the ten slowest links.
#
#   bash scripts/build-costs.sh [build-folder]     (default: build/test)
#
# Ninja appends each build's steps to the log and restarts its clock at 0;
# a step built again later replaces its earlier entry, so the figures are
# those of the build folder as it stands.
set -euo pipefail

root="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
dir="${1:-$root/build/test}"
log="$dir/.ninja_log"
[ -f "$log" ] || { echo "no .ninja_log in $dir: build it first" >&2; exit 1; }

steps="$(mktemp)"
trap 'rm -f "$steps"' EXIT

awk -F'\t' '
  /^#/ { next }
  {
    start = $1; end = $2; out = $4
    if (start < last) wall = 0
    last = start
    if (end > wall) wall = end
    cost[out] = (end - start) / 1000.0
  }
  END {
    for (o in cost) {
      if (o ~ /\.(o|obj)$/) k = "compile"
      else if (o ~ /\.(gch|pch)$/) k = "pch"
      else if (o ~ /\.a$/) k = "archive"
      else if (o ~ /(autogen|\.qm$|\.rcc$|qrc_|\.stamp$|\.cmake$|build\.ninja$|_tests\.cmake$)/) k = "generate"
      else k = "link"
      printf "%s\t%.2f\t%s\n", k, cost[o], o
    }
    printf "wall\t%.0f\t-\n", wall / 1000.0
  }' "$log" | sort -t$'\t' -k2,2 -g -r > "$steps"

awk -F'\t' '
  $1 == "wall" { wall = $2; next }
  { n[$1]++; sum[$1] += $2; total++ }
  END {
    printf "%d steps; wall time of the last build %s s\n", total, wall
    split("compile pch link archive generate", ks, " ")
    for (i = 1; i <= 5; i++)
      if (n[ks[i]]) printf "  %-8s %4d steps, %7.0f s of CPU (mean %.1f s)\n", ks[i], n[ks[i]], sum[ks[i]], sum[ks[i]] / n[ks[i]]
  }' "$steps"

for k in compile link; do
  echo
  echo "Ten slowest ${k} steps:"
  awk -F'\t' -v k="$k" '$1 == k { printf "  %7.1f s  %s\n", $2, $3; if (++n == 10) exit }' "$steps"
done
