#!/usr/bin/env bash
# Usage: scripts/soak.sh [RUNS] [--jobs N] [--seed S] [--binary PATH] [--max-seconds T]
# Random sessions on the real program over telnet on loopback, several side
# by side (scripts/soak.py says what each run does and checks). Prints runs,
# hangs, exit statuses, lost or corrupt write-backs, leftover processes, peak
# memory and the seed of every failing run; exits non-zero when one failed.
# Builds build/tolvar first unless --binary names another program.
set -euo pipefail
top=$(cd "$(dirname "$0")/.." && pwd)
if [[ " $* " != *" --binary "* ]]; then
    cmake -S "$top" -B "$top/build" -DCMAKE_BUILD_TYPE=RelWithDebInfo >/dev/null
    cmake --build "$top/build" -j "${JOBS:-$(nproc)}" --target tolvar >/dev/null
fi
exec python3 "$top/scripts/soak.py" "$@"
