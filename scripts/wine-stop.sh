#!/usr/bin/env bash
# Ends the Wine servers that wine-run.sh left running for the prefixes below
# the given folders, and with them Wine's services. Each server is kept alive
# for a whole test run, and the services it starts outlive it: left alone,
# they keep a dozen processes polling long after the tests, which is enough to
# slow the next benchmark on this machine.
#   scripts/wine-stop.sh FOLDER...
set -uo pipefail

wineserver=/usr/lib/wine/wineserver64
[ -x "$wineserver" ] || exit 0
for folder in "$@"; do
  [ -d "$folder" ] || continue
  folder=$(cd "$folder" && pwd)  # Wine takes only an absolute prefix
  while IFS= read -r -d '' prefix; do
    WINEPREFIX=$prefix "$wineserver" -k >/dev/null 2>&1 || true
  done < <(find "$folder" -type d -name '.wineprefix*' -prune -print0)
done
exit 0
