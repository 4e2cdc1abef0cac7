#!/usr/bin/env bash
# Every test: installs what is missing, builds, and runs the test suites.
set -euo pipefail
cd "$(dirname "$0")/.."

bash scripts/install-deps.sh

cmake --preset linux-asan >/dev/null
cmake --build --preset linux-asan
ctest --preset linux-asan

# The fuzz targets under libFuzzer: each replays its corpus, then fuzzes briefly.
cmake --preset linux-fuzz >/dev/null
cmake --build --preset linux-fuzz
ctest --preset linux-fuzz
