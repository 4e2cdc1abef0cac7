#!/usr/bin/env bash
# Makes small whole-disk images for the partition-table tests: partition
# tables written by sfdisk on sparse files, with real NTFS volumes (mkntfs and
# the ntfs-3g mount) copied in at their partitions' offsets.
#   make-disk-images.sh OUTDIR
# Gives, in OUTDIR: volume-a.img and volume-b.img (the bare volumes), and
#   mbr-logical.img  MBR: 1 Linux, 2 extended holding 5 (volume A)
#   gpt512.img       GPT, 512-byte sectors: 1 EFI system, 2 (volume A)
#   gpt4096.img      GPT, 4096-byte sectors: 1 (volume A)
#   two-ntfs.img     MBR: 1 (volume A), 2 (volume B)
#   no-ntfs.img      MBR: 1 Linux, empty
#   past-extended.img      MBR: 1 Linux, 2 extended (12288, 4096 sectors),
#                          5 (volume A) at 14336, 8192 sectors: past 2's end
#   past-extended-two.img  the same with 1 (volume B) NTFS too
#   mbr4096.img      MBR, 4096-byte sectors: 1 Linux, 2 extended holding 5
#                    (volume A)
#   no-table.img     1 MiB of zeros: no table, no volume
# Made again only when this script changes; exits 77 when no FUSE mount can
# be made here.
set -euo pipefail

out=${1:?usage: make-disk-images.sh OUTDIR}
here=$(cd "$(dirname "$0")" && pwd)
mkdir -p "$out"
exec 9>"$out/.lock"
flock 9
stamp="$out/.stamp"
want=$(cat "$0" "$here/make-test-volume.sh" | sha256sum | cut -d' ' -f1)
if [ -f "$stamp" ] && [ "$(cat "$stamp")" = "$want" ]; then
  exit 0
fi
rm -f "$stamp" "$out"/*.img
for tool in fdisk mkntfs ntfs-3g; do
  command -v "$tool" >/dev/null || { echo "make-disk-images: $tool is missing (scripts/install-deps.sh)" >&2; exit 1; }
done

# Volume A: the hostile-input tests' base volume. Volume B: one folder.
bash "$here/make-test-volume.sh" "$out/volume-a.img" 4M
work=$(mktemp -d)
cleanup() {
  mountpoint -q "$work/mnt" 2>/dev/null && umount "$work/mnt"
  rm -rf "$work"
}
trap cleanup EXIT
truncate -s 4M "$work/b.img"
mkntfs -F -f -q -T -L SECOND "$work/b.img" >/dev/null 2>&1
mkdir "$work/mnt"
ntfs-3g "$work/b.img" "$work/mnt" || exit 77
mkdir "$work/mnt/second volume"
: >"$work/mnt/second volume/b.txt"
umount "$work/mnt"
mv "$work/b.img" "$out/volume-b.img"

# disk NAME SIZE SECTOR-SIZE: an empty sparse disk with the table (an sfdisk
# script) read from standard input. fdisk, because this sfdisk cannot be told
# a sector size.
disk() {
  rm -f "$out/$1.tmp"
  truncate -s "$2" "$out/$1.tmp"
  cat >"$work/table"
  printf 'I\n%s\nw\n' "$work/table" | fdisk -b "$3" "$out/$1.tmp" >/dev/null
}
# put VOLUME NAME BYTE-OFFSET
put() { dd if="$out/$1" of="$out/$2.tmp" bs=64K oflag=seek_bytes seek="$3" conv=notrunc,sparse status=none; }

disk mbr-logical 16M 512 <<'T'
label: dos
start=2048, size=2048, type=83
start=4096, size=24576, type=5
start=6144, size=8192, type=7
T
put volume-a.img mbr-logical $((6144 * 512))

disk gpt512 16M 512 <<'T'
label: gpt
start=2048, size=2048, type=C12A7328-F81F-11D2-BA4B-00A0C93EC93B
start=4096, size=8192, type=EBD0A0A2-B9E5-4433-87C0-68B6B72699C7
T
put volume-a.img gpt512 $((4096 * 512))

disk gpt4096 16M 4096 <<'T'
label: gpt
start=256, size=1024, type=EBD0A0A2-B9E5-4433-87C0-68B6B72699C7
T
put volume-a.img gpt4096 $((256 * 4096))

disk two-ntfs 16M 512 <<'T'
label: dos
start=2048, size=8192, type=7
start=10240, size=8192, type=7
T
put volume-a.img two-ntfs $((2048 * 512))
put volume-b.img two-ntfs $((10240 * 512))

disk no-ntfs 8M 512 <<'T'
label: dos
start=2048, size=8192, type=83
T

# A logical partition reaching past its extended one: fdisk writes no such
# table, so the extended partition is made large and then cut short (its
# size in the MBR's second slot).
# shrink NAME SLOT SECTORS: set an MBR slot's size.
shrink() {
  printf "$(printf '\\x%02x\\x%02x\\x%02x\\x%02x' $(($3 & 255)) $(($3 >> 8 & 255)) $(($3 >> 16 & 255)) $(($3 >> 24)))" |
    dd of="$out/$1.tmp" bs=1 seek=$((446 + 16 * ($2 - 1) + 12)) conv=notrunc status=none
}
disk past-extended 16M 512 <<'T'
label: dos
start=2048, size=2048, type=83
start=12288, size=12288, type=5
start=14336, size=8192, type=7
T
shrink past-extended 2 4096
put volume-a.img past-extended $((14336 * 512))

disk past-extended-two 16M 512 <<'T'
label: dos
start=2048, size=8192, type=7
start=12288, size=12288, type=5
start=14336, size=8192, type=7
T
shrink past-extended-two 2 4096
put volume-b.img past-extended-two $((2048 * 512))
put volume-a.img past-extended-two $((14336 * 512))

disk mbr4096 16M 4096 <<'T'
label: dos
start=256, size=256, type=83
start=512, size=2048, type=5
start=768, size=1024, type=7
T
put volume-a.img mbr4096 $((768 * 4096))

truncate -s 1M "$out/no-table.tmp"

for f in "$out"/*.tmp; do mv "$f" "${f%.tmp}.img"; done
echo "$want" >"$stamp"
