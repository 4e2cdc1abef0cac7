#!/usr/bin/env bash
# Screenshots of the main window under Wine in a virtual X display: one at
# start, one with the thank-you panel shown. Needs the mingw-x86_64 build
# (the program and tests/window/window-tool.exe).
#   scripts/screenshot-window.sh [output folder]   (default build/screenshots)
set -euo pipefail
cd "$(dirname "$0")/.."
root=$PWD
build=$root/build/mingw-x86_64
out=${1:-$root/build/screenshots}
mkdir -p "$out"
out=$(cd "$out" && pwd)

if [ -z "${DISPLAY:-}" ]; then
  exec xvfb-run -a -s "-screen 0 1280x1024x24" "$0" "$out"
fi

for f in "$build/src/app/Lorvane.exe" "$build/tests/window/window-tool.exe"; do
  [ -f "$f" ] || { echo "screenshot-window.sh: build the mingw-x86_64 preset first ($f)" >&2; exit 1; }
done

export LORVANE_WINEPREFIX=$build/.wineprefix-screenshots
wine() { "$root/scripts/wine-run.sh" "$@"; }
tool() { wine "$build/tests/window/window-tool.exe" "$@"; }
shot() { xwd -root -silent | convert xwd:- "$1"; echo "$1"; }

wine "$build/src/app/Lorvane.exe" &
program=$!
trap 'kill $program 2>/dev/null || true; bash "$root/scripts/wine-stop.sh" "$LORVANE_WINEPREFIX"' EXIT
tool wait TForm1 120
sleep 2
shot "$out/window-start.png"
tool press TForm1 U+8D4F  # the thank-you button, "赏"
sleep 2
shot "$out/window-thanks.png"
tool close TForm1
wait $program || true
trap - EXIT
bash "$root/scripts/wine-stop.sh" "$LORVANE_WINEPREFIX"
