#!/usr/bin/env bash
# Usage: scripts/fuzz.sh [SECONDS] [TARGET...]
#   WORKERS=N  fuzzing processes per target, side by side (default 1)
#   NICE=N     niceness of the fuzzers (default 10)
#   RUNS=N     stop each target after about N executions (summed over the
#              workers) if SECONDS have not run out first
#   FUZZ_ARGS="..."  further libFuzzer flags, e.g. -max_len=1500 (libFuzzer
#              lets inputs grow with the run, and long inputs of the PC
#              targets run slower)
# Builds the libFuzzer targets with clang++ in build-fuzz and runs each (or the
# ones named) for SECONDS (default 60), starting from its corpus under
# fuzz/corpus/<target>. New inputs go to build-fuzz/corpus/<target>, crash and
# leak reproducers to build-fuzz/findings/<target>. With WORKERS above 1,
# libFuzzer's -jobs/-workers share that corpus; the executions printed are the
# sum over the workers, the rate their sum. After a run without findings the
# target's corpus in the repository is replaced by the minimised union of
# both (libFuzzer's merge), so the next run starts where this one ended.
# Prints one line per target. Runs for different targets may go side by side
# (each has its own folders).
set -euo pipefail
seconds=${1:-60}
shift || true
workers=${WORKERS:-1}
niceness=${NICE:-10}
top=$(cd "$(dirname "$0")/.." && pwd)
out="$top/build-fuzz"
cmake -S "$top" -B "$out" -DCMAKE_CXX_COMPILER=clang++ -DTOLVAR_FUZZ=ON -DCMAKE_BUILD_TYPE=RelWithDebInfo >/dev/null
cmake --build "$out" -j "${JOBS:-$(nproc)}" --target fuzz_targets >/dev/null
# Every input of a file reader writes its file anew: on a disk that costs a
# journal commit each time, in memory nothing, so the targets' temporary
# drives live in /dev/shm where there is one.
if [ -d /dev/shm ] && [ -w /dev/shm ]; then tmp_root=$(mktemp -d /dev/shm/tolvar-fuzz.XXXXXX); else tmp_root="$out/tmp"; fi
# libFuzzer may end a run without the exit handlers that remove a target's
# temporary drive, so the whole folder goes when the script ends.
cleanup() { [ "$tmp_root" = "$out/tmp" ] || rm -rf "$tmp_root"; }
trap cleanup EXIT
status=0
printf '%-14s %12s %10s %8s %8s %9s\n' target executions exec/s workers seconds findings
for binary in "$out"/*_fuzz; do
    name=$(basename "$binary" _fuzz)
    if [ "$#" -gt 0 ] && [[ " $* " != *" $name "* ]]; then continue; fi
    corpus="$out/corpus/$name"
    findings="$out/findings/$name"
    mkdir -p "$corpus" "$findings"
    logs="$out/logs/$name"
    rm -rf "$logs" && mkdir -p "$logs"
    tmp="$tmp_root/$name"
    rm -rf "$tmp" && mkdir -p "$tmp"
    kept="$top/fuzz/corpus/$name"
    mkdir -p "$kept"
    flags=()
    [ "$workers" -gt 1 ] && flags=(-jobs="$workers" -workers="$workers")
    [ -n "${RUNS:-}" ] && flags+=(-runs=$(((RUNS + workers - 1) / workers)))
    read -r -a extra <<<"${FUZZ_ARGS:-}"
    flags+=("${extra[@]}")
    started=$(date +%s)
    # Workers write fuzz-<n>.log into the current folder.
    if (cd "$logs" && TMPDIR="$tmp" nice -n "$niceness" "$binary" "${flags[@]}" -max_total_time="$seconds" \
        -print_final_stats=1 -artifact_prefix="$findings/" "$corpus" "$kept" >"$logs/main.log" 2>&1); then
        failed=0
    else
        failed=1
    fi
    elapsed=$(($(date +%s) - started))
    found=$(find "$findings" -type f | wc -l)
    # The workers' own logs, when there are workers (the main log repeats them).
    stats=("$logs"/main.log)
    [ "$workers" -gt 1 ] && stats=("$logs"/fuzz-*.log)
    executions=$(cat "${stats[@]}" | sed -n 's/^stat::number_of_executed_units: *//p' | awk '{s += $1} END {print s + 0}')
    rate=$(cat "${stats[@]}" | sed -n 's/^stat::average_exec_per_sec: *//p' | awk '{s += $1} END {print s + 0}')
    if [ "$failed" -eq 0 ] && [ "$found" -eq 0 ]; then
        merged="$out/merged/$name"
        rm -rf "$merged" && mkdir -p "$merged"
        if TMPDIR="$tmp" nice -n "$niceness" "$binary" -merge=1 "$merged" "$kept" "$corpus" >"$logs/merge.log" 2>&1; then
            rm -rf "$kept" && mv "$merged" "$kept"
        fi
    else
        status=1
    fi
    printf '%-14s %12s %10s %8s %8s %9s\n' "$name" "$executions" "$rate" "$workers" "$elapsed" "$found"
done
[ "$status" -eq 0 ] || echo "a target stopped on a finding; see build-fuzz/logs/<target>/ and build-fuzz/findings/"
exit "$status"
