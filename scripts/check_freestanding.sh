#!/usr/bin/env bash
# Compiles every kit source once more for the 16-bit target with only the
# compiler's own headers in sight, so that nothing of the host's C or C++
# library creeps into app/, door/ or pc/pc.h.
set -euo pipefail
cxx=${1:-g++}
top=$(cd "$(dirname "$0")/.." && pwd)
out=$(mktemp -d)
trap 'rm -rf "$out"' EXIT
flags=(-m16 -ffreestanding -nostdinc -nostdinc++ -isystem "$("$cxx" -print-file-name=include)"
       -fno-exceptions -fno-rtti -std=c++20 -Wall -Wextra -Werror -I "$top")
failed=0
count=0
while IFS= read -r source; do
    count=$((count + 1))
    if ! "$cxx" "${flags[@]}" -c "$source" -o "$out/unit.o"; then
        echo "not freestanding: ${source#"$top"/}"
        failed=$((failed + 1))
    fi
done < <(find "$top/app" "$top/door" -name '*.cpp' | sort)
# pc/pc.h itself, on its own.
printf '#include "pc/pc.h"\n' > "$out/pc_header.cpp"
"$cxx" "${flags[@]}" -c "$out/pc_header.cpp" -o "$out/unit.o" || { echo "not freestanding: pc/pc.h"; failed=$((failed + 1)); }
echo "16-bit freestanding build: $count sources, $failed failed"
[ "$failed" -eq 0 ]
