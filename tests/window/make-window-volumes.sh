#!/usr/bin/env bash
# The volumes the window tests scan: the reader's test volumes (made with
# mkntfs and the ntfs-3g mount), the bundled sample volume, and a FAT volume.
set -euo pipefail
out=$1
root=$(cd "$(dirname "$0")/../.." && pwd)
bash "$root/tests/support/make-test-volumes.sh" "$out"
if [ ! -f "$out/sample.img" ] || [ "$root/samples/sample-volume.img.gz" -nt "$out/sample.img" ]; then
  gzip -dc "$root/samples/sample-volume.img.gz" > "$out/sample.img.tmp"
  mv "$out/sample.img.tmp" "$out/sample.img"
fi
if [ ! -f "$out/fat.img" ]; then
  truncate -s 4M "$out/fat.img.tmp"
  mkfs.vfat -n LORVANEFAT "$out/fat.img.tmp" >/dev/null
  mv "$out/fat.img.tmp" "$out/fat.img"
fi
