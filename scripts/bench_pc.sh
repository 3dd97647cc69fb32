#!/usr/bin/env bash
# Builds and runs the PC benchmark: the CPU an idle key-poll loop costs on
# the real clock, and the wall time of six virtual minutes of it.
set -euo pipefail
build=$("$(dirname "$0")/build_release.sh" tolvar_bench_pc)
"$build/tolvar_bench_pc" </dev/null
