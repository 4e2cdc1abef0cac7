#!/usr/bin/env bash
# Makes the oracle's own NTFS volumes with mkntfs and the ntfs-3g FUSE mount,
# beside those of tests/support/make-test-volumes.sh: names and histories
# those lack, and one volume of more than 20,000 entries.
# Usage: make-oracle-volumes.sh OUTDIR. The volumes are kept in OUTDIR and made
# again only when this script changes; concurrent callers wait for one another.
set -euo pipefail

out=${1:?usage: make-oracle-volumes.sh OUTDIR}
source "$(dirname "$0")/../support/volume-cache.sh"
volumes_begin "$out" ORACLE

# mixed: what the reader's own volumes lack.
new_volume "$out/mixed.img" 64M
cd "$mnt"
# Names Windows would refuse, and names differing only in case.
mkdir odd
touch 'odd/back\slash' 'odd/co:lon' 'odd/Case' 'odd/case' 'odd/CASE' 'odd/trailing dot.' 'odd/ lead space'
touch "odd/$(printf 'n%.0s' $(seq 1 255))" "odd/$(printf '\x7fdel')" "odd/$(printf 'many\r\n\tcontrols\x01\x1f')"
# A folder named with a lone surrogate, with children: all their paths hold it.
mkdir -p "$(printf 'lone-\xed\xa0\x80')/inner"
touch "$(printf 'lone-\xed\xa0\x80')/inner/child.txt"
# A folder with a DOS name and a stream; a folder with 40 streams, whose
# attribute list then holds its names.
mkdir "A Folder With A Long Name"
setfattr -n system.ntfs_dos_name -v "AFOLDE~1" "A Folder With A Long Name"
setfattr -n user.folder-stream -v value "A Folder With A Long Name"
mkdir streamy-folder
for i in $(seq -w 1 40); do
  setfattr -n "user.folder-stream-$i-$(printf 'z%.0s' $(seq 1 40))" -v "value $i" streamy-folder
done
touch streamy-folder/inside.txt
# Hard links across folders, one with a DOS name; the first name of another
# deleted, so only later links are left.
mkdir -p links/x links/y links/z
echo shared >links/x/first.txt
ln links/x/first.txt links/y/second.txt
ln links/x/first.txt links/z/third.txt
echo dos >"links/Long Linked Name.txt"
setfattr -n system.ntfs_dos_name -v "LONGLI~1.TXT" "links/Long Linked Name.txt"
ln "links/Long Linked Name.txt" links/y/other-link.txt
echo survivor >links/x/doomed.txt
ln links/x/doomed.txt links/y/survivor.txt
rm links/x/doomed.txt
# Links in many folders: the attribute list spreads them over extension records.
mkdir spread
echo spread >spread/target
for i in $(seq -w 1 30); do
  mkdir "spread/d$i"
  ln spread/target "spread/d$i/link-$i-$(printf 'q%.0s' $(seq 1 120))"
  ln spread/target "spread/d$i/again-$i-$(printf 'r%.0s' $(seq 1 120))"
done
# Records freed and used again: the new files' and folders' sequence numbers
# differ from the first ones', and their children's parent references follow.
mkdir reuse
for i in $(seq 1 20); do mkdir "reuse/old$i"; touch "reuse/old$i/f"; done
rm -r reuse/old*
for i in $(seq 1 20); do mkdir "reuse/new$i"; touch "reuse/new$i/g$i"; done
# Renamed and moved entries.
mkdir -p moved/from moved/to
touch moved/from/a.txt
mv moved/from/a.txt moved/to/b.txt
mv moved/from moved/to/from-renamed
cd - >/dev/null
close_volume
# A deleted tree and a deleted file with streams, last so their records stay free.
ntfs-3g "$out/mixed.img" "$mnt"
mkdir -p "$mnt/gone/sub"
touch "$mnt/gone/sub/x" "$mnt/gone/y"
echo s >"$mnt/gone-streams"
setfattr -n user.s1 -v 1 "$mnt/gone-streams"
close_volume
ntfs-3g "$out/mixed.img" "$mnt"
rm -r "$mnt/gone" "$mnt/gone-streams"
close_volume

# large: more than 20,000 entries in 100 folders of 200 files, names of
# several scripts and lengths, a few links and streams among them.
new_volume "$out/large.img" 256M
cd "$mnt"
for n in $(seq 1 100); do
  d=$(printf %03d "$n")
  mkdir "folder-$d"
  (cd "folder-$d" && seq -f "file-%03g-$d.txt" 1 150 | xargs touch &&
    seq -f "Überstunden-%g-$d" 1 25 | xargs touch && seq -f "文件-%g-$d.dat" 1 25 | xargs touch)
done
for n in $(seq 1 10); do
  d=$(printf %03d "$n")
  ln "folder-$d/file-001-$d.txt" "folder-$(printf %03d $((n + 50)))/link-from-$d"
  setfattr -n user.tag -v "$d" "folder-$d/file-002-$d.txt"
done
cd - >/dev/null
close_volume

volumes_end
