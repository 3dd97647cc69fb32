#!/usr/bin/env bash
# Builds the program if needed and starts a local session on the bundled
# sample drop file, catalogue and texts.
set -euo pipefail
top=$(cd "$(dirname "$0")/.." && pwd)
"$top/scripts/install_deps.sh"
cmake -S "$top" -B "$top/build" -DCMAKE_BUILD_TYPE=RelWithDebInfo >/dev/null
cmake --build "$top/build" -j "${JOBS:-$(nproc)}" --target tolvar >/dev/null
cd "$top/samples"
exec "$top/build/tolvar" DORINFO1.DEF TOLVAR.KFG "$@"
