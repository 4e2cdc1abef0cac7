#!/usr/bin/env bash
# The lister as a process: exit statuses, which stream gets what, and a
# reader that goes away early. Usage: process-test.sh LISTER VOLUME-SCRIPT VOLUME-DIR
set -uo pipefail
lister=$1
bash "$2" "$3" || exit 1
volume=$3/fragmented.img
fail=0
check() {
  if [ "$2" != "$3" ]; then
    echo "FAIL: $1: expected [$3], got [$2]" >&2
    fail=1
  fi
}

err=$(mktemp)
trap 'rm -f "$err"' EXIT

"$lister" "$volume" 2>"$err" | head -n 1 >/dev/null
check "closed pipe: exit status" "${PIPESTATUS[0]}" 0
check "closed pipe: nothing on stderr" "$(cat "$err")" ""

lines=$("$lister" "$volume" 2>"$err" | wc -l)
check "whole listing: lines" "$lines" 7503
check "whole listing: nothing on stderr (not a terminal)" "$(cat "$err")" ""

"$lister" /nonexistent.img >/dev/null 2>"$err"
check "missing volume: exit status" "$?" 1
check "missing volume: one line" "$(wc -l <"$err")" 1

"$lister" >/dev/null 2>"$err"
check "no volume: exit status" "$?" 2

out=$("$lister" --help 2>"$err")
check "help: exit status" "$?" 0
check "help: first line" "$(printf '%s\n' "$out" | head -n 1)" "Usage: lorvane-scan [options] VOLUME"
check "help: nothing on stderr" "$(cat "$err")" ""

exit $fail
