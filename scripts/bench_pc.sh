#!/usr/bin/env bash
# Builds and runs the PC benchmark: the CPU an idle key-poll loop costs on
# the real clock, and the wall time of six virtual minutes of it.
set -euo pipefail
top=$(cd "$(dirname "$0")/.." && pwd)
cmake -S "$top" -B "$top/build" -DCMAKE_BUILD_TYPE=RelWithDebInfo >/dev/null
cmake --build "$top/build" -j "$(nproc)" --target tolvar_bench_pc >/dev/null
"$top/build/tolvar_bench_pc" </dev/null
