#!/usr/bin/env bash
# The compiler launcher: runs the compile through ccache.
#
#   compile.sh <source-dir> <ccache> <compiler> <arguments...>
#
# CMake's batch files (Unity/unity_*.cxx) include their sources by absolute
# path, which would make every clone's cache keys its own. Such a batch is
# compiled from a copy beside it that names its sources relative to the
# source folder (found through the -I that every target has), so another
# clone of the repository hits the same cache entries (the source folder is
# added to the include path for it).
set -euo pipefail
root="$1"; shift
args=("$@")
# A precompiled header is built past the cache: the cache's key for it was
# seen to miss a change in a header it holds (one reached through the
# holder's `#pragma GCC system_header`), and every object built on a stale
# header then came from the cache as well. The header itself is cheap next
# to the objects, which still go through the cache, keyed by its contents.
for ((i = 0; i + 1 < ${#args[@]}; ++i)); do
  if [ "${args[$i]}" = "-o" ]; then
    case "${args[$((i + 1))]}" in
      *.gch) exec "${args[@]:1}" ;;
    esac
    break
  fi
done
for ((i = 0; i < ${#args[@]}; ++i)); do
  if [ "${args[$i]}" = "-c" ] && [ $((i + 1)) -lt ${#args[@]} ]; then
    src="${args[$((i + 1))]}"
    case "$src" in
      */Unity/unity_*.cxx)
        rel="${src%.cxx}.relative.cxx"
        sed "s|#include \"$root/|#include \"|" "$src" > "$rel.tmp"
        if cmp -s "$rel.tmp" "$rel"; then rm -f "$rel.tmp"; else mv -f "$rel.tmp" "$rel"; fi
        args[$((i + 1))]="$rel"
        args+=("-I$root")
        ;;
    esac
    break
  fi
done
exec "${args[@]}"
