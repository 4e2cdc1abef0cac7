#!/usr/bin/env bash
# The timeline comparison fails on outputs spoiled on purpose, each for the
# reason it should. Usage: self-test.sh COMPARE LISTER IMAGE
set -uo pipefail
compare=$1 lister=$2 image=$3
spoiled=$(dirname "$0")/spoiled-lister.sh
fail=0
for case in "mode:fls (-m /) has, body file has not" "time:SI times" "name:body file (-m /) has, fls has not"; do
  spoil=${case%%:*} expected=${case#*:}
  wrapper=$(mktemp)
  printf '#!/usr/bin/env bash\nexec bash "%s" "%s" %s "$@"\n' "$spoiled" "$lister" "$spoil" >"$wrapper"
  chmod +x "$wrapper"
  out=$(python3 "$compare" "$wrapper" "$image" 2>&1)
  status=$?
  rm -f "$wrapper"
  if [ $status -eq 0 ] || ! grep -qF -- "$expected" <<<"$out"; then
    echo "FAIL: spoiling $spoil was not caught as [$expected] (exit $status)" >&2
    fail=1
  fi
done
exit $fail
