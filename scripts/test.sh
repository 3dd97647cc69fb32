#!/usr/bin/env bash
# Installs what is missing, builds the program twice (plain with warnings as
# errors, and under the address and undefined-behaviour sanitizers) and runs
# every test in both builds.
set -euo pipefail
cd "$(dirname "$0")/.."
scripts/install_deps.sh
jobs=$(nproc)
cmake -S . -B build-sanitize -DTOLVAR_WERROR=ON -DTOLVAR_SANITIZE=ON -DCMAKE_BUILD_TYPE=Debug >/dev/null
cmake --build build-sanitize -j "$jobs"
cmake -S . -B build -DTOLVAR_WERROR=ON -DCMAKE_BUILD_TYPE=RelWithDebInfo >/dev/null
cmake --build build -j "$jobs"
echo "== tests under the sanitizers"
(cd build-sanitize && ctest -j "$jobs" --output-on-failure)
echo "== tests"
(cd build && ctest -j "$jobs" --output-on-failure)
