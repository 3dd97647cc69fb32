#!/usr/bin/env bash
# Installs what is missing, builds the program twice (plain with warnings as
# errors, and under the address and undefined-behaviour sanitizers) and runs
# every test in both builds. It shows progress, the whole output of every
# failing test, every skipped test with its reason, and ctest's summary; a
# build's own output only when it fails (all of it is in the build folder's
# build.log).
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

# The build's percentages, a line per tenth; all of its output goes to
# FOLDER/build.log, and what went wrong to the screen when it fails.
build() {
    local folder=$1 what=$2
    shift 2
    echo "== building $what in $folder/"
    mkdir -p "$folder"
    if ! (cmake -S . -B "$folder" "$@" >/dev/null && cmake --build "$folder" -j "$jobs") 2>&1 |
        tee "$folder/build.log" |
        awk '/^\[ *[0-9]+%\]/ { p = substr($0, 2) + 0; if (int(p / 10) > shown) { shown = int(p / 10); printf "  %d%%\n", p; fflush() } }'
    then
        echo "== the build in $folder/ failed; from $folder/build.log:"
        if grep -q -E 'error|Error' "$folder/build.log"; then
            grep -E -B2 -A12 'error|Error' "$folder/build.log" | head -100
        else
            tail -40 "$folder/build.log"
        fi
        exit 1
    fi
}

# ctest's output through the filter; its status is the test command's.
run_tests() {
    local folder=$1 what=$2
    echo "== tests $what ($folder/)"
    (cd "$folder" && ctest -j "$jobs" --output-on-failure --output-junit "$PWD/junit.xml" "${ctest_args[@]}") |
        python3 scripts/test_progress.py "$folder/junit.xml"
}

build build-sanitize "under the sanitizers" -DTOLVAR_WERROR=ON -DTOLVAR_SANITIZE=ON -DCMAKE_BUILD_TYPE=Debug
build build "with warnings as errors" -DTOLVAR_WERROR=ON -DCMAKE_BUILD_TYPE=RelWithDebInfo
run_tests build-sanitize "of the sanitizer build"
run_tests build "of the plain build"
