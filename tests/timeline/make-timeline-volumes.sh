#!/usr/bin/env bash
# Makes the timeline's NTFS volumes with mkntfs and the ntfs-3g FUSE mount:
# the histories a timeline must show (deleted files and folders, a deleted
# folder with children, files moved out of a folder before it was deleted),
# streams, hard links, sparse, resident and non-resident data, read-only and
# hidden files, DOS names and names with control characters or '|'.
# Usage: make-timeline-volumes.sh OUTDIR. Cached as the other volume sets are.
set -euo pipefail

out=${1:?usage: make-timeline-volumes.sh OUTDIR}
source "$(dirname "$0")/../support/volume-cache.sh"
volumes_begin "$out" TIMELINE

# FILE_ATTRIBUTE_* of a file, as ntfs-3g takes them (big-endian bytes).
set_attributes() {
  setfattr -h -v "$(printf '0x%08x' "$2")" -n system.ntfs_attrib_be "$1"
}

new_volume "$out/history.img" 32M
cd "$mnt"
mkdir -p keep/sub docs
echo resident >keep/small.txt
head -c 70000 /dev/urandom >keep/big.bin
truncate -s 10M keep/sparse.bin
printf 'tail' | dd of=keep/sparse.bin bs=1 seek=5000000 conv=notrunc status=none
echo streams >keep/streams.txt
setfattr -n user.alpha -v one keep/streams.txt
setfattr -n user.beta -v "$(head -c 3000 /dev/zero | tr '\0' b)" keep/streams.txt
setfattr -n user.dirstream -v folder keep/sub
setfattr -n user.rootstream -v root .
echo linked >keep/first.txt
ln keep/first.txt docs/second.txt
ln keep/first.txt keep/sub/third.txt
echo ro >docs/readonly.txt
set_attributes docs/readonly.txt 0x01
echo hid >docs/hidden.txt
set_attributes docs/hidden.txt 0x02
echo both >docs/both.txt
set_attributes docs/both.txt 0x23
echo dos >"docs/Long Name With Dos.txt"
setfattr -n system.ntfs_dos_name -v "LONGNA~1.TXT" "docs/Long Name With Dos.txt"
touch "docs/$(printf 'ctl\x01\x1fname')" "docs/pipe|name" "docs/$(printf 'lone-\xed\xa0\x80')"
touch -d '1999-12-31 23:59:59.1234567 UTC' docs/old.txt
touch -d '1601-01-02 00:00:00 UTC' docs/ancient.txt 2>/dev/null || true
touch -d '2200-06-01 12:00:00 UTC' docs/future.txt 2>/dev/null || true
# A folder to delete: some children moved out first, the rest deleted with it.
mkdir -p doomed/inner
echo a >doomed/stays-a.txt
echo b >doomed/inner/stays-b.txt
setfattr -n user.innerstream -v inner doomed/inner
echo moved >doomed/moved.txt
mkdir doomed/moved-dir
echo m >doomed/moved-dir/child.txt
mv doomed/moved.txt keep/moved.txt
mv doomed/moved-dir keep/moved-dir
echo gone >docs/deleted.txt
setfattr -n user.gonestream -v x docs/deleted.txt
echo survivor >docs/unlinked-first.txt
ln docs/unlinked-first.txt keep/survivor.txt
cd / >/dev/null
close_volume
# Deleted last, so their records stay free.
ntfs-3g "$out/history.img" "$mnt"
rm -r "$mnt/doomed" "$mnt/docs/deleted.txt" "$mnt/docs/unlinked-first.txt"
close_volume

volumes_end
