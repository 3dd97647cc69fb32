#!/usr/bin/env bash
# Builds the folder every benchmark runs from and a sysop installs from:
# build-release, optimised with link-time optimisation, so no figure measures
# a debug build and build/ stays as the tests configured it. Prints the
# folder. TOLVAR_RELEASE_FOLDER names another folder.
# Usage: scripts/build_release.sh [target...]
#   default: everything `cmake --install` installs (the program, its manual
#   page, the door kit's libraries and its DOS side)
set -euo pipefail
top=$(cd "$(dirname "$0")/.." && pwd)
folder=${TOLVAR_RELEASE_FOLDER:-$top/build-release}
cmake -S "$top" -B "$folder" -DCMAKE_BUILD_TYPE=Release >/dev/null
targets=("$@")
[ "${#targets[@]}" -gt 0 ] || targets=(tolvar tolvar_host_main tolvar_dos_kit)
cmake --build "$folder" -j "${JOBS:-$(nproc)}" --target "${targets[@]}" >/dev/null
echo "$folder"
