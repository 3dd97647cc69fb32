#!/usr/bin/env bash
# Usage: scripts/fuzz.sh [SECONDS] [TARGET...]
# Builds the libFuzzer targets with clang++ in build-fuzz and runs each (or the
# ones named) for SECONDS (default 60), starting from its corpus under
# fuzz/corpus/<target>. New inputs go to build-fuzz/corpus/<target>, crash and
# leak reproducers to build-fuzz/findings/<target>. After a run without
# findings the target's corpus in the repository is replaced by the minimised
# union of both (libFuzzer's merge), so the next run starts where this one
# ended. Prints one line per target. Runs for different targets may go side
# by side (each has its own folders).
set -euo pipefail
seconds=${1:-60}
shift || true
top=$(cd "$(dirname "$0")/.." && pwd)
out="$top/build-fuzz"
cmake -S "$top" -B "$out" -DCMAKE_CXX_COMPILER=clang++ -DTOLVAR_FUZZ=ON -DCMAKE_BUILD_TYPE=RelWithDebInfo >/dev/null
cmake --build "$out" -j "${JOBS:-$(nproc)}" --target fuzz_targets >/dev/null
status=0
printf '%-14s %12s %10s %9s\n' target executions exec/s findings
for binary in "$out"/*_fuzz; do
    name=$(basename "$binary" _fuzz)
    if [ "$#" -gt 0 ] && [[ " $* " != *" $name "* ]]; then continue; fi
    corpus="$out/corpus/$name"
    findings="$out/findings/$name"
    mkdir -p "$corpus" "$findings"
    log="$out/$name.log"
    # libFuzzer may end a run without the exit handlers that remove the
    # target's temporary drive, so that drive lives in build-fuzz/tmp.
    tmp="$out/tmp/$name"
    rm -rf "$tmp" && mkdir -p "$tmp"
    kept="$top/fuzz/corpus/$name"
    mkdir -p "$kept"
    if TMPDIR="$tmp" "$binary" -max_total_time="$seconds" -print_final_stats=1 -artifact_prefix="$findings/" \
        "$corpus" "$kept" >"$log" 2>&1; then
        merged="$out/merged/$name"
        rm -rf "$merged" && mkdir -p "$merged"
        if TMPDIR="$tmp" "$binary" -merge=1 "$merged" "$kept" "$corpus" >"$out/$name.merge.log" 2>&1; then
            rm -rf "$kept" && mv "$merged" "$kept"
        fi
    else
        status=1
    fi
    executions=$(sed -n 's/^stat::number_of_executed_units: *//p' "$log" | tail -1)
    rate=$(sed -n 's/^stat::average_exec_per_sec: *//p' "$log" | tail -1)
    found=$(find "$findings" -type f | wc -l)
    printf '%-14s %12s %10s %9s\n' "$name" "${executions:-?}" "${rate:-?}" "$found"
done
[ "$status" -eq 0 ] || echo "a target stopped on a finding; see build-fuzz/*.log and build-fuzz/findings/"
exit "$status"
