#!/usr/bin/env bash
# The listing benchmark: builds the optimised lister and the volume generator,
# makes (or reuses) NTFS volumes of 10,000, 100,000 and 1,000,000 entries and
# times the lister against fls -r -p and the raw read of $MFT on each, and its
# timeline formats (bodyfile, csv, jsonl) against fls -r -m / (--no-timeline: not): wall
# and CPU time, peak memory, ratios and growth (see bench/run_bench.py).
#   bash bench/run-bench.sh [--runs N] [--sizes 10000,100000] [--cache DIR] [--no-fls]
# The one-off large measurement (not for CI; about 10 GiB of $MFT, sparse):
#   bash bench/run-bench.sh --sizes 1000000,10000000 --runs 3
#   bash bench/run-bench.sh --image DISK.img [--partition N | --offset BYTES]
# The change journal's listing (a journal of 1,000,000 records on the largest volume):
#   bash bench/run-bench.sh --sizes 1000000 --journal [--journal-records N]
set -euo pipefail
cd "$(dirname "$0")/.."

bash scripts/install-deps.sh
cmake --preset linux >/dev/null
cmake --build --preset linux -j 2
exec python3 bench/run_bench.py --build build/linux "$@"
