#!/usr/bin/env bash
# Builds the folder every benchmark runs from: build-release, optimised with
# link-time optimisation, so no figure measures a debug build and build/ stays
# as the tests configured it. Prints the folder.
# Usage: scripts/build_release.sh [target...]   (default: tolvar)
set -euo pipefail
top=$(cd "$(dirname "$0")/.." && pwd)
folder="$top/build-release"
cmake -S "$top" -B "$folder" -DCMAKE_BUILD_TYPE=Release >/dev/null
cmake --build "$folder" -j "${JOBS:-$(nproc)}" --target "${@:-tolvar}" >/dev/null
echo "$folder"
