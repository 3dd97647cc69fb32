#!/usr/bin/env bash
# Builds the kit once more as the DOS program, compile and link, with only
# the compiler's own headers in sight: anything of the host's C or C++
# library in app/, door/ or pc/pc.h fails to compile, an undefined symbol or
# a section the start-up would not run (a static destructor table, say)
# fails the link, and so does anything past a 64 KiB segment.
set -euo pipefail
cxx=${1:-g++}
top=$(cd "$(dirname "$0")/.." && pwd)
out=$(mktemp -d)
trap 'rm -rf "$out"' EXIT
mapfile -t flags < "$top/real_mode/compile_flags.txt"
flags+=(-isystem "$("$cxx" -print-file-name=include)" -I "$top")
export cxx out top
export flags_text="${flags[*]}"
compile() {
    local source=$1 object
    object="$out/$(echo "${source#"$top"/}" | tr '/' '_').o"
    # shellcheck disable=SC2086
    "$cxx" $flags_text -c "$source" -o "$object" || { echo "not freestanding: ${source#"$top"/}"; return 1; }
}
export -f compile
sources=$( (find "$top/app" "$top/door" "$top/real_mode" -name '*.cpp'; find "$top/real_mode" -name '*.S' -not -name startup.S) | sort)
count=$(echo "$sources" | wc -l)
failed=0
echo "$sources" | xargs -P "${JOBS:-$(nproc)}" -I{} bash -c 'compile "$1"' _ {} || failed=1
# shellcheck disable=SC2086
"$cxx" $flags_text -c "$top/real_mode/startup.S" -o "$out/start_com.o" || failed=1
# shellcheck disable=SC2086
"$cxx" $flags_text -DTOLVAR_EXE -c "$top/real_mode/startup.S" -o "$out/start_exe.o" || failed=1
if [ "$failed" -eq 0 ]; then
    objects=$(find "$out" -name '*.o' -not -name 'start_*.o' | sort)
    for model in com exe; do
        # shellcheck disable=SC2086
        ld -m elf_i386 --gc-sections --orphan-handling=error --no-warn-rwx-segments --no-check-sections \
           -T "$top/real_mode/$model.ld" -o "$out/tolvar_$model.elf" "$out/start_$model.o" $objects \
           || { echo "does not link: TOLVAR.${model^^}"; failed=1; }
    done
fi
echo "16-bit DOS build: $count sources compiled, TOLVAR.COM and TOLVAR.EXE linked: $([ "$failed" -eq 0 ] && echo yes || echo no)"
[ "$failed" -eq 0 ]
