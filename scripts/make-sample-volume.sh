#!/usr/bin/env bash
# Makes the bundled sample volume: a small real NTFS image, formatted by
# mkntfs and filled through the ntfs-3g FUSE mount, with nested folders,
# Chinese and accented names, a surrogate pair, a hard link and a deep path.
# Writes samples/sample-volume.img.gz. Needs root (FUSE mount).
set -euo pipefail
cd "$(dirname "$0")/.."

out=samples/sample-volume.img.gz
work=$(mktemp -d)
mnt=$work/mnt
img=$work/sample-volume.img
cleanup() {
  mountpoint -q "$mnt" 2>/dev/null && umount "$mnt"
  rm -rf "$work"
}
trap cleanup EXIT

truncate -s 8M "$img"
# -T: a fixed time stamp, so the image is the same on every run.
mkntfs -F -f -q -T -L LORVANE-SAMPLE "$img" 2>/dev/null
mkdir -p "$mnt"
ntfs-3g "$img" "$mnt"

cd "$mnt"
mkdir -p Users/Ann/Documents Users/Ann/Pictures Users/Bo/Music "Program Files/Lorvane" Windows/System32 \
  项目/报告 Café/Crème "Data Sets/2024"
for i in $(seq -w 1 40); do echo "note $i" > "Users/Ann/Documents/note-$i.txt"; done
for i in $(seq -w 1 30); do : > "Users/Ann/Pictures/IMG_20$i.jpg"; done
for i in $(seq -w 1 25); do : > "Users/Bo/Music/track $i.mp3"; done
for i in $(seq -w 1 60); do : > "Windows/System32/lib$i.dll"; done
for i in $(seq -w 1 20); do : > "项目/报告/第${i}章.docx"; done
for n in "Crème brûlée.txt" "Ångström.dat" "naïve résumé.pdf" "Ελληνικά.txt" "Привет.txt"; do : > "Café/Crème/$n"; done
: > "Café/😀 smile.txt"
: > "项目/说明.txt"
: > "Program Files/Lorvane/Lorvane.exe"
: > "Program Files/Lorvane/readme.txt"
for i in $(seq -w 1 30); do : > "Data Sets/2024/sample_$i.csv"; done
ln "Users/Ann/Documents/note-01.txt" "Users/Bo/shared-note.txt"
deep=.
for level in $(seq 1 24); do deep="$deep/level-$level"; done
mkdir -p "$deep"
: > "$deep/bottom.txt"
cd - >/dev/null

umount "$mnt"
gzip -9 -n -c "$img" > "$out"
echo "wrote $out ($(stat -c %s "$out") bytes)"
