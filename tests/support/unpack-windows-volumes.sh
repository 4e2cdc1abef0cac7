#!/usr/bin/env bash
# Unpacks the Windows-made test volumes (tests/data/windows-volumes) as sparse
# files into OUTDIR, once: velocidex-charlie.vol and msuhanov-ntfs-2m.vol.
set -euo pipefail
out=${1:?usage: unpack-windows-volumes.sh OUTDIR}
data=$(cd "$(dirname "$0")/../data/windows-volumes" && pwd)
mkdir -p "$out"
exec 9>"$out/.windows-lock"
flock 9
command -v zstd >/dev/null || { echo "unpack-windows-volumes: zstd is missing (scripts/install-deps.sh)" >&2; exit 1; }
for packed in "$data"/*.vol.zst; do
  vol=$out/$(basename "${packed%.zst}")
  if [ ! -f "$vol" ] || [ "$packed" -nt "$vol" ]; then
    zstd -q -d --sparse -f "$packed" -o "$vol.tmp"
    mv "$vol.tmp" "$vol"
  fi
done
