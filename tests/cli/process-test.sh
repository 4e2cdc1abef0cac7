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

# Output formats: a closed pipe stays quiet; --output writes what standard
# output gets, and a run that fails leaves no file; the paths listing's own
# options take no other format.
for format in bodyfile csv jsonl; do
  "$lister" --format "$format" "$volume" 2>"$err" | head -n 1 >/dev/null
  check "$format closed pipe: exit status" "${PIPESTATUS[0]}" 0
  check "$format closed pipe: nothing on stderr" "$(cat "$err")" ""
done
work=$(mktemp -d)
trap 'rm -f "$err"; rm -rf "$work"' EXIT
for format in paths bodyfile csv jsonl; do
  "$lister" --format "$format" "$volume" >"$work/stdout" 2>/dev/null
  "$lister" --format "$format" --output "$work/out" "$volume" >"$work/nothing" 2>"$err"
  check "$format --output: exit status" "$?" 0
  check "$format --output: the same bytes as standard output" "$(cmp -s "$work/stdout" "$work/out" && echo same)" same
  check "$format --output: nothing on standard output" "$(wc -c <"$work/nothing")" 0
  rm -f "$work/out"
done
echo old >"$work/keep"
"$lister" --format csv --output "$work/keep" /nonexistent.img 2>"$err"
check "failed run: exit status" "$?" 1
check "failed run: the old file stays" "$(cat "$work/keep")" old
check "failed run: nothing left beside it" "$(ls "$work" | tr '\n' ' ')" "keep nothing stdout "
for usage in "--format csv --listing-file $work/l.txt" "--format jsonl --seek x" "--format bodyfile -0" \
  "--format text" "--format xml" "--mount-point /mnt"; do
  # shellcheck disable=SC2086
  "$lister" $usage "$volume" >/dev/null 2>"$err"
  check "usage error ($usage): exit status" "$?" 2
done

exit $fail
