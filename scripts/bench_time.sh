#!/usr/bin/env bash
# Time supervision figures: how long the virtual clock takes to play six
# minutes of keyboard inactivity, and how much CPU the real program spends
# per idle minute with its timer hook installed. Prints, asserts nothing.
# Usage: scripts/bench_time.sh [runs] [idle-seconds]
set -euo pipefail
top=$(cd "$(dirname "$0")/.." && pwd)
build=$("$top/scripts/build_release.sh" tolvar tolvar_tests)
runs=${1:-20}
idle=${2:-60}

echo "== six minutes of inactivity on the virtual clock ($runs runs)"
"$build/tolvar_tests" --gtest_filter='TimerTick.SilentCallerIsCutOffAfterAboutSixMinutesTenSeconds' \
    --gtest_repeat="$runs" --gtest_brief=0 2>&1 |
    sed -n 's/.*OK \] TimerTick.SilentCaller.* (\([0-9]*\) ms).*/\1/p' | sort -n |
    awk '{ t[NR] = $1; s += $1 } END {
        if (NR == 0) { print "no runs passed"; exit 1 }
        printf "wall time per run: min %d ms, median %d ms, max %d ms (goal <= 100 ms)\n", t[1], t[int((NR + 1) / 2)], t[NR] }'

echo "== CPU of the real program idling at the menu for $idle s"
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
printf 'BENCH BBS\r\nSYS\r\nOP\r\nCOM0\r\n0 BAUD,N,8,1\r\n0\r\nERIKA\r\nMUSTER\r\nBERLIN\r\n1\r\n10\r\n30\r\n' > "$work/DORINFO1.DEF"
printf 'TEXT1.TXT\r\nErster Text\r\n' > "$work/TOLVAR.KFG"
printf 'Hallo.\r\n' > "$work/TEXT1.TXT"
(cd "$work" && TOLVAR_SCREEN=none TOLVAR_DRIVE_C="$work" exec "$build/tolvar" DORINFO1.DEF TOLVAR.KFG \
    </dev/null >"$work/out.txt" 2>&1) &
pid=$!
cpu_ticks() { awk '{ print $14 + $15 }' "/proc/$pid/stat"; }
sleep 3   # past start-up: the door is open and waiting at the menu
if ! kill -0 "$pid" 2>/dev/null; then echo "the program ended early:"; cat "$work/out.txt"; exit 1; fi
before=$(cpu_ticks)
sleep "$idle"
after=$(cpu_ticks)
kill "$pid" 2>/dev/null || true
wait "$pid" 2>/dev/null || true
hz=$(getconf CLK_TCK)
awk -v b="$before" -v a="$after" -v hz="$hz" -v s="$idle" 'BEGIN {
    cpu = (a - b) / hz
    printf "CPU used: %.2f s in %d s, %.3f s per idle minute = %.2f%% of a core (goal <= 1%%)\n",
        cpu, s, cpu * 60 / s, 100 * cpu / s }'
