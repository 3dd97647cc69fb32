#!/usr/bin/env bash
# Builds the program if needed and starts a local session on the bundled
# sample drop file, catalogue and texts.
#
#   scripts/run.sh [OPTION...] [PORT-OPTION]
#
# The program's options (--help, --log=FILE, --screen=none, ...) go before
# the drop file, anything else after the catalogue. The build is the test
# command's plain build in build/, configured the same way, so neither
# throws the other's away.
set -euo pipefail
top=$(cd "$(dirname "$0")/.." && pwd)
options=()
rest=()
for argument in "$@"; do
    case $argument in
    --*) options+=("$argument") ;;
    *) rest+=("$argument") ;;
    esac
done
say() { echo "run.sh: $*" >&2; }
"$top/scripts/install_deps.sh"
if [ -x "$top/build/tolvar" ]; then
    say "bringing build/tolvar up to date"
else
    say "building the door in build/ (the first time takes about half a minute)"
fi
log="$top/build/run-build.log"
mkdir -p "$top/build"
if ! { cmake -S "$top" -B "$top/build" -DTOLVAR_WERROR=ON -DCMAKE_BUILD_TYPE=RelWithDebInfo &&
       cmake --build "$top/build" -j "${JOBS:-$(nproc)}" --target tolvar; } >"$log" 2>&1; then
    tail -40 "$log" >&2
    say "the build failed (all of it is in $log)"
    exit 1
fi
cd "$top/samples"
case " ${options[*]} " in
*" --help "* | *" --version "*) ;;
*) say "starting a local session on samples/DORINFO1.DEF and samples/TOLVAR.KFG" ;;
esac
exec "$top/build/tolvar" "${options[@]}" DORINFO1.DEF TOLVAR.KFG "${rest[@]}"
