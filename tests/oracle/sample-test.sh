#!/usr/bin/env bash
# The lister's listing of the bundled sample volume equals the committed
# expected listing byte for byte, and agrees with fls.
# Usage: sample-test.sh SAMPLES-DIR WORK-DIR ORACLE-LIST LISTER
set -euo pipefail
samples=$1 work=$2 oracle_list=$3 lister=$4
image=$work/sample-volume.img
gzip -dc "$samples/sample-volume.img.gz" >"$image"
actual=$work/sample-volume.listing.txt
"$lister" "$image" >"$actual"
if ! cmp -s "$samples/sample-volume.expected.txt" "$actual"; then
  echo "FAIL: the sample's listing differs from samples/sample-volume.expected.txt:" >&2
  diff -u "$samples/sample-volume.expected.txt" "$actual" | head -n 60 >&2
  exit 1
fi
python3 "$(dirname "$0")/compare_with_fls.py" "$oracle_list" "$lister" "$image"
