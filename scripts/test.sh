#!/usr/bin/env bash
# Every test: installs what is missing, builds, and runs the test suites.
set -euo pipefail
cd "$(dirname "$0")/.."

bash scripts/install-deps.sh

cmake --preset linux-asan >/dev/null
cmake --build --preset linux-asan
ctest --preset linux-asan
