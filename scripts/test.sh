#!/usr/bin/env bash
# Installs what is missing, builds the program twice (plain with warnings as
# errors, and under the address and undefined-behaviour sanitizers) and runs
# every test in both builds.
#
#   JOBS=N scripts/test.sh            build and test with N jobs (default: all cores)
#   scripts/test.sh -- -R Pcboard     arguments after -- go to ctest, so one suite can be run
set -euo pipefail
cd "$(dirname "$0")/.."
ctest_args=()
if [ "$#" -gt 0 ]; then
    if [ "$1" != "--" ]; then
        echo "usage: scripts/test.sh [-- CTEST-ARGUMENTS...]" >&2
        exit 2
    fi
    shift
    ctest_args=("$@")
fi
scripts/install_deps.sh
jobs=${JOBS:-$(nproc)}
cmake -S . -B build-sanitize -DTOLVAR_WERROR=ON -DTOLVAR_SANITIZE=ON -DCMAKE_BUILD_TYPE=Debug >/dev/null
cmake --build build-sanitize -j "$jobs"
cmake -S . -B build -DTOLVAR_WERROR=ON -DCMAKE_BUILD_TYPE=RelWithDebInfo >/dev/null
cmake --build build -j "$jobs"
echo "== tests under the sanitizers"
(cd build-sanitize && ctest -j "$jobs" --output-on-failure "${ctest_args[@]}")
echo "== tests"
(cd build && ctest -j "$jobs" --output-on-failure "${ctest_args[@]}")
