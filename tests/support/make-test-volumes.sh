#!/usr/bin/env bash
# Makes small real NTFS volumes with mkntfs and the ntfs-3g FUSE mount, for
# the reader and lister tests. Usage: make-test-volumes.sh OUTDIR
# The volumes are kept in OUTDIR and made again only when this script (or
# volume-cache.sh) changes; concurrent callers wait for one another.
set -euo pipefail

out=${1:?usage: make-test-volumes.sh OUTDIR}
source "$(dirname "$0")/volume-cache.sh"
volumes_begin "$out" TEST

# A file with 60 long-named hard links: its names spill into extension
# records behind an attribute list.
many_links() {
  mkdir "$mnt/links"
  echo target >"$mnt/links/target.txt"
  for i in $(seq -w 1 60); do
    ln "$mnt/links/target.txt" "$mnt/links/link-$i-$(printf 'x%.0s' $(seq 1 100))"
  done
}

# A file with 40 alternate streams, renamed afterwards: its only $FILE_NAME
# then lives in an extension record. Records freed just before make that
# extension record come before its base record in $MFT.
many_streams() {
  mkdir -p "$mnt/streams"
  for i in 1 2 3 4 5 6; do echo pad >"$mnt/streams/pad$i"; done
  echo data >"$mnt/streams/streamy.txt"
  for i in $(seq -w 1 40); do
    setfattr -n "user.stream-$i-$(printf 'y%.0s' $(seq 1 40))" -v "value $i" "$mnt/streams/streamy.txt"
  done
  rm "$mnt"/streams/pad*
  mv "$mnt/streams/streamy.txt" "$mnt/streams/renamed-after-streams.txt"
}

small_tree() {
  mkdir -p "$mnt/dir1/sub1/sub2"
  echo one >"$mnt/dir1/one.txt"
  echo two >"$mnt/dir1/sub1/sub2/two.txt"
}

# basic: 1 KiB records, 4 KiB clusters, every kind of name.
new_volume "$out/basic.img" 64M
mkdir -p "$mnt/a/b/c/d/e"
echo leaf >"$mnt/a/b/c/d/e/leaf.txt"
echo f1 >"$mnt/a/b/file1.txt"
echo orig >"$mnt/a/orig.txt"
ln "$mnt/a/orig.txt" "$mnt/a/b/hardlink.txt"
echo dos >"$mnt/A Long File Name.txt"
setfattr -n system.ntfs_dos_name -v "ALONGF~1.TXT" "$mnt/A Long File Name.txt"
touch "$mnt/$(printf 'cr\rname')" "$mnt/$(printf 'lf\nname')" "$mnt/$(printf 'tab\tname')"
touch "$mnt/$(printf 'hi-\xed\xa0\x80')" "$mnt/$(printf 'lo-\xed\xb0\x80')"
mkdir "$mnt/中文目录"
touch "$mnt/中文目录/café.txt" "$mnt/中文目录/smile-😀.txt"
deep="$mnt/deep"
for i in $(seq 1 30); do deep="$deep/level$i"; done
mkdir -p "$deep"
touch "$deep/bottom.txt"
many_links
many_streams
echo gone >"$mnt/deleted-file.txt"
close_volume
ntfs-3g "$out/basic.img" "$mnt"
rm "$mnt/deleted-file.txt"
close_volume

# 4 KiB sectors give 4 KiB records.
new_volume "$out/sector4k.img" 64M -s 4096 -c 4096
small_tree
many_links
many_streams
close_volume

# 512-byte clusters: every 1 KiB record spans two clusters.
new_volume "$out/cluster512.img" 32M -c 512
small_tree
many_links
close_volume

# 64 KiB clusters, the largest mkntfs makes.
new_volume "$out/cluster64k.img" 128M -c 65536
small_tree
close_volume

# A fragmented $MFT with its own attribute list: small files, a volume filled
# up, every other small file deleted, then many empty files.
new_volume "$out/fragmented.img" 48M -c 4096
mkdir "$mnt/small" "$mnt/empty"
head -c 4000 /dev/zero >"$mnt/small/proto"
for i in $(seq 1 3000); do cp "$mnt/small/proto" "$mnt/small/f$i"; done
rm "$mnt/small/proto"
dd if=/dev/zero of="$mnt/filler" bs=1M 2>/dev/null || true
for i in $(seq 1 2 3000); do rm "$mnt/small/f$i"; done
(cd "$mnt/empty" && seq -f 'e%g' 1 6000 | xargs touch)
close_volume

volumes_end
