#!/bin/bash
# Writes the list of the program's own functions that run from exec until
# a moment after the first window is shown (under callgrind), one mangled
# name a line, to bench/startup/startup-order.txt. The release link lays
# these functions out first and together (src/app/CMakeLists.txt), so a
# start maps a few hundred kilobytes of the program's code instead of a
# 64 KiB stretch around every function it touches.
#
# Usage: bench/startup/startup-order.sh BUILD_FOLDER (a release build with
# the program built; valgrind and an X server, DISPLAY or xvfb-run, needed).
# The launch report goes to a closed loopback port, never to the maker's
# server. Run it again when the start-up path changes much: a name that no
# longer exists is skipped by the linker, a new function is only laid out
# with the rest of the code.
set -euo pipefail

build=${1:?usage: $0 BUILD_FOLDER}
program=$build/src/app/tallowin
here=$(cd "$(dirname "$0")" && pwd)
out=$here/startup-order.txt
[ -x "$program" ] || { echo "no program at $program" >&2; exit 1; }

if [ -z "${DISPLAY:-}" ]; then
    exec xvfb-run -a -s "-screen 0 1920x1080x24" "$0" "$@"
fi

work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
mkdir -p "$work/home/.config/Kestrune" "$work/run"
chmod 700 "$work/run"
printf '[config]\nfirmwareServerProduction=https://127.0.0.1:9\n' >"$work/home/.config/Kestrune/Tallowin.conf"

HOME=$work/home XDG_CONFIG_HOME=$work/home/.config XDG_CACHE_HOME=$work/home/.cache \
XDG_DATA_HOME=$work/home/.local/share XDG_STATE_HOME=$work/home/.local/state XDG_RUNTIME_DIR=$work/run \
TALLOWIN_STARTUP_PROBE=1 \
    valgrind --tool=callgrind --demangle=no --callgrind-out-file="$work/profile" "$program" \
    >"$work/stdout" 2>"$work/stderr" &
pid=$!
for _ in $(seq 120); do
    grep -q exposed "$work/stdout" 2>/dev/null && break
    sleep 1
done
grep -q exposed "$work/stdout" || { echo "the program showed no window" >&2; kill "$pid"; exit 1; }
# The launch report and the first-launch write run just after the window.
sleep 3
callgrind_control -d "$pid" >/dev/null
sleep 2
kill "$pid" 2>/dev/null || true
wait "$pid" 2>/dev/null || true

python3 - "$work/profile.1" "$(basename "$program")" "$out" <<'EOF'
import re, sys
profile, program, out = sys.argv[1:]
names = {'ob': {}, 'fn': {}}
lines = open(profile, errors='replace').read().splitlines()
for line in lines:
    m = re.match(r'^c?(ob|fn)=\((\d+)\) (.*)', line)
    if m:
        names[m.group(1)][m.group(2)] = m.group(3)
current, seen = None, []
for line in lines:
    m = re.match(r'^ob=\((\d+)\)', line)
    if m:
        current = names['ob'][m.group(1)]
        continue
    m = re.match(r'^fn=\((\d+)\)', line)
    if m and current and current.endswith('/' + program):
        name = names['fn'][m.group(1)].split("'")[0]
        if re.match(r'^[_A-Za-z][\w.$]*$', name) and name not in seen:
            seen.append(name)
open(out, 'w').write(''.join(n + '\n' for n in sorted(seen)))
print(f'{len(seen)} functions written to {out}')
EOF
