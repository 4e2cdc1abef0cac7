#!/usr/bin/env bash
# The main job: the window on the bundled sample volume. Builds the 64-bit
# window and opens it under Wine with the sample NTFS image as drive D:, so
# that pressing "扫描Scan" lists it. Without a display it runs in a virtual
# one, presses Scan itself, saves a screenshot and prints the count label.
set -euo pipefail
cd "$(dirname "$0")/.."
root=$PWD
build=$root/build/mingw-x86_64

if [ "${1:-}" != "--headless" ]; then
  bash scripts/install-deps.sh
  cmake --preset mingw-x86_64 >/dev/null
  cmake --build --preset mingw-x86_64 --target lorvane-on-images window-tool >&2
  image=$build/sample-volume.img
  if [ ! -f "$image" ] || [ samples/sample-volume.img.gz -nt "$image" ]; then
    gzip -dc samples/sample-volume.img.gz > "$image"
  fi
fi

image=$build/sample-volume.img
drive="D=Z:${image//\//\\}"
export LORVANE_WINEPREFIX=$build/.wineprefix-run
wine() { "$root/scripts/wine-run.sh" "$@"; }

if [ "${1:-}" = "--headless" ]; then
  shots=$root/build/screenshots
  mkdir -p "$shots"
  report=$build/run-report.txt
  rm -f "$report"
  wine "$build/tests/window/lorvane-on-images.exe" --scan --report "Z:${report//\//\\}" "$drive" &
  program=$!
  trap 'kill $program 2>/dev/null || true' EXIT
  for _ in $(seq 1 240); do
    [ -s "$report" ] && break
    sleep 0.5
  done
  [ -s "$report" ] || { echo "run.sh: the window did not finish its scan" >&2; exit 1; }
  sleep 2
  xwd -root -silent | convert xwd:- "$shots/run-sample.png"
  wine "$build/tests/window/window-tool.exe" close TForm1 >/dev/null 2>&1 || true
  wait $program 2>/dev/null || true
  trap - EXIT
  echo "screenshot: $shots/run-sample.png" >&2
  cat "$report"
  exit 0
fi

if [ -n "${DISPLAY:-}" ]; then
  exec "$root/scripts/wine-run.sh" "$build/tests/window/lorvane-on-images.exe" "$drive"
fi
exec xvfb-run -a -s "-screen 0 1280x1024x24" "$0" --headless
