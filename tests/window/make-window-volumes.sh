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

# Damaged copies of the basic volume, for the window on hostile input.
python3 - "$out" <<'PY'
import os, struct, sys
out = sys.argv[1]
basic = open(os.path.join(out, "basic.img"), "rb").read()
def write(name, data):
    path = os.path.join(out, name)
    if not os.path.exists(path):
        with open(path + ".tmp", "wb") as f:
            f.write(data)
        os.replace(path + ".tmp", path)
# The boot sector gone: not recognised as NTFS at all.
write("no-boot.img", bytes(512) + basic[512:])
# Cut short before $MFT: the boot sector reads but the table does not.
sector, = struct.unpack_from("<H", basic, 0x0B)
cluster = sector * basic[0x0D]
mft = struct.unpack_from("<Q", basic, 0x30)[0] * cluster
write("cut-before-mft.img", basic[:mft])
# Records 64 to 79 with their fix-ups spoiled: skipped, the rest listed.
damaged = bytearray(basic)
for record in range(64, 80):
    at = mft + record * 1024 + 510
    damaged[at] ^= 0xFF
write("bad-records.img", bytes(damaged))
PY

# Volumes Windows made, and whole-disk images whose partitions the wiring
# reaches by offset.
bash "$root/tests/support/unpack-windows-volumes.sh" "$out/windows"
bash "$root/tests/support/make-disk-images.sh" "$out/disks"
