#!/usr/bin/env bash
# Makes a small real NTFS volume for the hostile-input tests: formatted by
# mkntfs, filled through the ntfs-3g FUSE mount with nested folders, a chain
# of numbered files, a hard link, a file with data outside its record, and
# files whose names do not fit in their base records (attribute lists, one
# resident, one outside the record).
#   make-test-volume.sh OUT.img [SIZE]
# Exits 77 when no FUSE mount can be made here (not root, no /dev/fuse), so
# callers can skip with that reason.
set -euo pipefail

out=$1
size=${2:-4M}
work=$(mktemp -d)
mnt=$work/mnt
img=$work/volume.img
cleanup() {
  mountpoint -q "$mnt" 2>/dev/null && umount "$mnt"
  rm -rf "$work"
}
trap cleanup EXIT

truncate -s "$size" "$img"
mkntfs -F -f -q -T -L HOSTILE "$img" >/dev/null 2>&1
mkdir -p "$mnt"
if ! ntfs-3g "$img" "$mnt" 2>"$work/mount.err"; then
  echo "cannot mount an NTFS image through FUSE here: $(tr '\n' ' ' <"$work/mount.err")" >&2
  exit 77
fi

(
  cd "$mnt"
  mkdir -p docs/a/b chain links
  echo "some data that lives outside the record, long enough to need a cluster" > docs/a/b/data.txt
  head -c 20000 /dev/zero | tr '\0' 'x' >> docs/a/b/data.txt
  : > top.txt
  : > docs/readme.txt
  for i in $(seq -w 1 300); do : > "chain/f$i"; done
  ln docs/readme.txt docs/a/readme-link.txt
  # Long names that no base record can hold: the list stays in the record
  # for the first file and moves out to its own clusters for the second.
  long=$(printf 'L%.0s' $(seq 1 200))
  : > links/few
  for i in $(seq 1 12); do ln links/few "links/${long}-few-$i"; done
  : > links/many
  for i in $(seq 1 120); do ln links/many "links/${long}-many-$i"; done
)

umount "$mnt"
mv "$img" "$out"
