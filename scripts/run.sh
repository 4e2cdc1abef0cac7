#!/usr/bin/env bash
# The main job on the bundled sample volume: builds the command-line lister
# and lists every path of the sample NTFS image, in listing order.
set -euo pipefail
cd "$(dirname "$0")/.."

bash scripts/install-deps.sh
cmake --preset linux >/dev/null
cmake --build --preset linux --target lorvane-scan >&2

image=build/linux/sample-volume.img
if [ ! -f "$image" ] || [ samples/sample-volume.img.gz -nt "$image" ]; then
  gzip -dc samples/sample-volume.img.gz > "$image"
fi
exec build/linux/src/cli/lorvane-scan "$@" "$image"
