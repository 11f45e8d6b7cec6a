#!/usr/bin/env bash
# Runs moc with only the include folders inside the checkout and the build.
#
#   moc.sh <moc> <source-dir> <build-dir> <moc arguments...>
#
# CMake hands moc every include folder of the target, Qt's and the system
# libraries' among them. moc follows each #include it can resolve, so with
# them every header it reads pulls in a few hundred Qt headers (and lists
# them in its dependency file): about half a second a header, against a
# twentieth without. What moc needs from the headers it includes is the
# project's own macros; Qt's macros it knows itself. Folders outside the
# checkout and the build are therefore left out.
set -euo pipefail
moc="$1"; src="$2"; bin="$3"; shift 3
args=()
for a in "$@"; do
  case "$a" in
    -I"$src"|-I"$src"/*|-I"$bin"|-I"$bin"/*) args+=("$a") ;;
    -I*) ;;
    *) args+=("$a") ;;
  esac
done
exec "$moc" "${args[@]}"
