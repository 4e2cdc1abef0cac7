#!/usr/bin/env bash
# The phases of one Scan in the real window under Wine (scan, file write,
# file read, pane assignment, line count) on the benchmark volumes.
#   bash bench/run-window-bench.sh [SIZES...]     (default: 100000 1000000)
set -euo pipefail
cd "$(dirname "$0")/.."
root=$PWD
sizes=("$@")
[ ${#sizes[@]} -gt 0 ] || sizes=(100000 1000000)

bash scripts/install-deps.sh
cmake --preset linux >/dev/null
cmake --build --preset linux --target lorvane-make-volume >&2
cmake --preset mingw-x86_64 -DLORVANE_BENCH=ON >/dev/null
cmake --build --preset mingw-x86_64 --target window-phases >&2

export LORVANE_WINEPREFIX=$root/build/mingw-x86_64/.wineprefix-bench
generator=build/linux/bench/lorvane-make-volume
cache=${XDG_CACHE_HOME:-$HOME/.cache}/lorvane-bench
mkdir -p "$cache"
for size in "${sizes[@]}"; do
  # The same cached volumes as the listing benchmark.
  image=$cache/volume-v$("$generator" --version)-seed1-$size.img
  [ -f "$image" ] || "$generator" --entries "$size" --seed 1 --out "$image"
  echo "== $size entries: $image"
  xvfb-run -a -s "-screen 0 1280x1024x24" scripts/wine-run.sh \
    build/mingw-x86_64/bench/window-phases.exe "Z:${image//\//\\}" "${RUNS:-1}"
done
