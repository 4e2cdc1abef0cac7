#!/usr/bin/env bash
# Runs one 64-bit Windows program under Wine for the tests: one prefix per
# build tree, fonts linked in, Chinese mapped to an installed font, no window
# manager waits, and one long-lived wineserver so that ctest does not wait on
# Wine's background processes after every test.
set -euo pipefail

wine=/usr/lib/wine/wine64
wineserver=/usr/lib/wine/wineserver64
prefix=${LORVANE_WINEPREFIX:-${WINEPREFIX:-$PWD/.wineprefix}}
export WINEPREFIX=$prefix WINEARCH=win64
export WINEDEBUG=${WINEDEBUG:--all,err+module}
export WINEDLLOVERRIDES="mscoree,mshtml="

if [ -z "${DISPLAY:-}" ]; then
  echo "wine-run.sh: no X display (run under xvfb-run)" >&2
  exit 1
fi

setup_prefix() {
  mkdir -p "$prefix"
  (
    flock 9
    if [ ! -f "$prefix/.lorvane-ready" ]; then
      "$wine" wineboot -i >/dev/null 2>&1 || true
      "$wineserver" -w || true
      fonts="$prefix/drive_c/windows/Fonts"
      mkdir -p "$fonts"
      for f in /usr/share/wine/fonts/*; do ln -sf "$f" "$fonts/" ; done
      reg=$(mktemp --suffix=.reg)
      {
        printf 'REGEDIT4\r\n\r\n'
        printf '[HKEY_CURRENT_USER\\Software\\Wine\\X11 Driver]\r\n"Managed"="N"\r\n"Decorated"="Y"\r\n\r\n'
        printf '[HKEY_CURRENT_USER\\Software\\Wine\\Fonts\\Replacements]\r\n'
        for face in SimSun NSimSun "Microsoft YaHei" "MS UI Gothic" PMingLiU "Microsoft JhengHei UI" Gulim; do
          printf '"%s"="WenQuanYi Micro Hei"\r\n' "$face"
        done
        printf '\r\n'
      } > "$reg"
      "$wine" regedit /S "$(winepath_of "$reg")" >/dev/null 2>&1 || "$wine" regedit "$reg" >/dev/null 2>&1 || true
      "$wineserver" -w || true
      rm -f "$reg"
      touch "$prefix/.lorvane-ready"
    fi
  ) 9>"$prefix.lock"
}

winepath_of() { printf 'Z:%s' "${1//\//\\}"; }

# A wineserver started from another X display stalls every window for seconds.
display_file="$prefix/.lorvane-display"
if [ -f "$display_file" ] && [ "$(cat "$display_file")" != "$DISPLAY" ]; then
  WINEPREFIX=$prefix "$wineserver" -k >/dev/null 2>&1 || true
fi
setup_prefix
echo "$DISPLAY" > "$display_file"
# Keep one server alive for the whole run, detached from our pipes and locks.
# (A second server for the same prefix notices the first one and exits.)
setsid "$wineserver" -p 60 </dev/null >/dev/null 2>&1 || true
# Wine's services start with the first program of a session and keep that
# program's output open, so ctest would wait for them after a test. Start them
# here, detached, before the program under test.
"$wine" cmd.exe /c exit </dev/null >/dev/null 2>&1 || true
exec "$wine" "$@"
