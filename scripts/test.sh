#!/usr/bin/env bash
# Every test: installs what is missing, builds the native and both Windows
# presets, runs the native suites with sanitizers and the Windows suites under
# Wine in a virtual X display, and checks the shipped 32-bit program.
set -euo pipefail
cd "$(dirname "$0")/.."

bash scripts/install-deps.sh

echo "== Linux (ASan + UBSan) ==" >&2
cmake --preset linux-asan >/dev/null
cmake --build --preset linux-asan
ctest --preset linux-asan

echo "== Fuzz targets under libFuzzer (corpus replay, then a minute each) ==" >&2
cmake --preset linux-fuzz >/dev/null
cmake --build --preset linux-fuzz
ctest --preset linux-fuzz

echo "== Windows 64-bit under Wine ==" >&2
cmake --preset mingw-x86_64 >/dev/null
cmake --build --preset mingw-x86_64
trap 'bash scripts/wine-stop.sh build/mingw-x86_64' EXIT
xvfb-run -a -s "-screen 0 1280x1024x24" ctest --preset mingw-x86_64
bash scripts/wine-stop.sh build/mingw-x86_64
trap - EXIT

echo "== Windows 32-bit (the shipped program) ==" >&2
cmake --preset mingw-i686 >/dev/null
cmake --build --preset mingw-i686
if [ -x scripts/check-pe.sh ]; then
  bash scripts/check-pe.sh build/mingw-i686
fi
