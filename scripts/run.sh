#!/usr/bin/env bash
# The main job: the window on the bundled sample volume. Builds the 64-bit
# window and opens it under Wine with the sample NTFS image as drive D:, so
# that pressing "扫描Scan" lists it. Without a display it runs in a virtual
# one, presses Scan itself, saves a screenshot and prints the count label.
#   bash scripts/run.sh [IMAGE [--offset BYTES]]
# opens IMAGE as drive D: instead: an NTFS volume, or a whole-disk image with
# --offset naming where its NTFS partition starts (its start sector times the
# sector size, as fdisk -l shows them, or as lorvane-scan names them when the
# image holds several; the Windows build reads no partition table).
set -euo pipefail
usage() { echo "usage: bash scripts/run.sh [IMAGE [--offset BYTES]]" >&2; exit 2; }
headless=0
if [ "${1:-}" = "--headless" ]; then
  headless=1
  shift
fi
given="" offset=""
while [ $# -gt 0 ]; do
  case $1 in
    --offset) [ $# -ge 2 ] && [[ $2 =~ ^[0-9]+$ ]] || usage; offset=$2; shift 2 ;;
    -*) usage ;;
    *) [ -z "$given" ] || usage; given=$(realpath "$1"); shift ;;
  esac
done
[ -z "$offset" ] || [ -n "$given" ] || usage
cd "$(dirname "$0")/.."
root=$PWD
build=$root/build/mingw-x86_64

if [ $headless = 0 ]; then
  bash scripts/install-deps.sh
  cmake --preset mingw-x86_64 >/dev/null
  cmake --build --preset mingw-x86_64 --target lorvane-on-images window-tool >&2
  image=$build/sample-volume.img
  if [ ! -f "$image" ] || [ samples/sample-volume.img.gz -nt "$image" ]; then
    gzip -dc samples/sample-volume.img.gz > "$image"
  fi
fi

image=${given:-$build/sample-volume.img}
drive=()
[ -z "$offset" ] || drive=(--offset "$offset")
drive+=("D=Z:${image//\//\\}")
export LORVANE_WINEPREFIX=$build/.wineprefix-run
wine() { "$root/scripts/wine-run.sh" "$@"; }

if [ $headless = 1 ]; then
  shots=$root/build/screenshots
  mkdir -p "$shots"
  report=$build/run-report.txt
  rm -f "$report"
  wine "$build/tests/window/lorvane-on-images.exe" --scan --report "Z:${report//\//\\}" "${drive[@]}" &
  program=$!
  trap 'kill $program 2>/dev/null || true; bash "$root/scripts/wine-stop.sh" "$LORVANE_WINEPREFIX"' EXIT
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
  bash "$root/scripts/wine-stop.sh" "$LORVANE_WINEPREFIX"
  echo "screenshot: $shots/run-sample.png" >&2
  cat "$report"
  exit 0
fi

if [ -n "${DISPLAY:-}" ]; then
  exec "$root/scripts/wine-run.sh" "$build/tests/window/lorvane-on-images.exe" "${drive[@]}"
fi
again=()
[ -z "$given" ] || again=("$given")
[ -z "$offset" ] || again+=(--offset "$offset")
exec xvfb-run -a -s "-screen 0 1280x1024x24" "$root/scripts/run.sh" --headless "${again[@]}"
