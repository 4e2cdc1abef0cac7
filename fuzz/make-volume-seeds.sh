#!/usr/bin/env bash
# Makes the seeds of the volume and mft_file fuzz targets: small real NTFS
# volumes formatted by mkntfs in a few geometries and filled through the
# ntfs-3g FUSE mount, cut down by trim_volume.py to what enumerating them
# reads, written to fuzz/corpus/volume/seed-*, and their $MFT as a copy off
# the volume would hold it (trim_mft.py), written to
# fuzz/corpus/mft_file/seed-*. Needs root (FUSE mount).
set -euo pipefail
cd "$(dirname "$0")"

work=$(mktemp -d)
mnt=$work/mnt
mkdir -p "$mnt" corpus/volume corpus/mft_file
cleanup() {
  mountpoint -q "$mnt" 2>/dev/null && umount "$mnt"
  rm -rf "$work"
}
trap cleanup EXIT

# make NAME SIZE MKNTFS-OPTIONS FILL-FUNCTION
make() {
  local img=$work/$1.img
  truncate -s "$2" "$img"
  # shellcheck disable=SC2086
  mkntfs -F -f -q -T $3 -L SEED "$img" >/dev/null 2>&1
  ntfs-3g "$img" "$mnt"
  (cd "$mnt" && "$4")
  umount "$mnt"
  python3 trim_volume.py "$img" "corpus/volume/seed-$1"
  python3 trim_mft.py "$img" "corpus/mft_file/seed-$1"
}

fill_small() {
  mkdir -p dir/sub d1/d2/d3/d4
  echo data > "dir/Crème.txt"
  : > dir/sub/a.txt
  : > "$(printf 'hi-\xed\xa0\x80')"
  : > "$(printf 'cr\rlf\ntab\t')"
  ln dir/sub/a.txt d1/link.txt
  : > "a long file name.txt"
  setfattr -n system.ntfs_dos_name -v "ALONGF~1.TXT" "a long file name.txt"
  setfattr -n user.stream -v value dir/sub/a.txt
  : > d1/d2/d3/d4/bottom
}

fill_lists() {
  mkdir -p links
  local long
  long=$(printf 'L%.0s' $(seq 1 200))
  : > links/many
  for i in $(seq 1 40); do ln links/many "links/${long}-$i"; done
  : > after.txt
}

# A file whose only name lies in an extension record, behind an attribute
# list kept outside its record: 40 streams, then a rename.
fill_streams() {
  echo data > streamy
  for i in $(seq -w 1 40); do
    setfattr -n "user.stream-$i-$(printf 'y%.0s' $(seq 1 40))" -v "value $i" streamy
  done
  mv streamy renamed-after-streams
  : > after.txt
}

fill_plain() {
  mkdir -p a/b
  for i in $(seq 1 12); do : > "a/b/f$i"; done
}

make small 2M "" fill_small
# Windows-style change numbers on the small volume's first records, the
# largest one among them; and a damaged (negative) one, which once hid its
# file from the listing.
python3 set_change_numbers.py "$work/small.img" "$work/usn.img" 64=10 65=20 66=30 67=9223372036854775807 70=5 71=40 \
  73=41
python3 trim_volume.py "$work/usn.img" corpus/volume/seed-change-numbers
python3 set_change_numbers.py "$work/small.img" "$work/negative.img" 70=-1 71=-9223372036854775808
python3 trim_volume.py "$work/negative.img" corpus/volume/regression-negative-change-number
make lists 2M "" fill_lists
make streams 2M "" fill_streams
make cluster512 2M "-c 512" fill_plain
make sector4096 2M "-s 4096" fill_plain
ls -l corpus/volume/seed-*
