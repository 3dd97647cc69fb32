#!/usr/bin/env bash
# scripts/run.sh as a newcomer calls it, with no terminal: it says what it
# does on standard error, and the program's options reach the program (they
# go before the sample drop file) instead of starting a session.
# Usage: run_script_test.sh SOURCE-DIR VERSION
set -euo pipefail
top=$1 version=$2
out=$(mktemp) err=$(mktemp)
trap 'rm -f "$out" "$err"' EXIT

status=0
timeout 120 "$top/scripts/run.sh" --help <&- >"$out" 2>"$err" || status=$?
[ "$status" -eq 0 ] || { cat "$out" "$err"; echo "FAIL: run.sh --help ended with $status"; exit 1; }
head -1 "$out" | grep -q '^usage: tolvar ' || { cat "$out"; echo "FAIL: run.sh --help showed no usage"; exit 1; }
grep -q '^run.sh: ' "$err" || { cat "$err"; echo "FAIL: run.sh said nothing of what it does"; exit 1; }
grep -q 'starting a local session' "$err" && { cat "$err"; echo "FAIL: run.sh --help claims a session"; exit 1; }

said=$(timeout 120 "$top/scripts/run.sh" --version <&- 2>/dev/null)
[ "$said" = "Tolvarin $version" ] || { echo "FAIL: run.sh --version printed '$said'"; exit 1; }
echo "run.sh passes its options to the program and says what it does"
