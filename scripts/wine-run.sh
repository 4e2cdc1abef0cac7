#!/usr/bin/env bash
# Runs one 64-bit Windows program under Wine for the tests: one prefix per
# build tree, fonts linked in, Chinese mapped to an installed font, no window
# manager waits, and one long-lived wineserver so that ctest does not wait on
# Wine's background processes after every test.
set -euo pipefail

wine=/usr/lib/wine/wine64
wineserver=/usr/lib/wine/wineserver64
# A screen of another resolution is another prefix.
prefix=${LORVANE_WINEPREFIX:-${WINEPREFIX:-$PWD/.wineprefix${LORVANE_WINE_DPI:+-${LORVANE_WINE_DPI}dpi}}}
export WINEPREFIX=$prefix WINEARCH=win64
export WINEDEBUG=${WINEDEBUG:--all,err+module}
export WINEDLLOVERRIDES="mscoree,mshtml="

if [ -z "${DISPLAY:-}" ]; then
  echo "wine-run.sh: no X display (run under xvfb-run)" >&2
  exit 1
fi

# The prefix's settings as a .reg file. A prefix made with other settings
# (an older checkout, another resolution) is set again.
#   LORVANE_WINE_DPI: the screen's resolution in dots per inch (default 96).
prefix_settings() {
  printf 'REGEDIT4\r\n\r\n'
  printf '[HKEY_CURRENT_USER\\Software\\Wine\\X11 Driver]\r\n"Managed"="N"\r\n"Decorated"="Y"\r\n\r\n'
  printf '[HKEY_CURRENT_USER\\Control Panel\\Desktop]\r\n"LogPixels"=dword:%08x\r\n\r\n' "${LORVANE_WINE_DPI:-96}"
  # Wine has no fallback for Chinese: the faces Windows would fall back on
  # are replaced by WenQuanYi...
  printf '[HKEY_CURRENT_USER\\Software\\Wine\\Fonts\\Replacements]\r\n'
  for face in SimSun NSimSun "Microsoft YaHei" "MS UI Gothic" PMingLiU "Microsoft JhengHei UI" Gulim; do
    printf '"%s"="WenQuanYi Micro Hei"\r\n' "$face"
  done
  # ...and Tahoma, the face Wine draws captions, menus and message boxes in,
  # is linked to it directly. Wine looks a link up by the face's full name, so
  # the bold file that captions use needs its own entry.
  printf '\r\n[HKEY_LOCAL_MACHINE\\Software\\Microsoft\\Windows NT\\CurrentVersion\\FontLink\\SystemLink]\r\n'
  for face in Tahoma "Tahoma Bold"; do
    printf '"%s"=hex(7):%s\r\n' "$face" "$(multi_sz 'wqy-microhei.ttc,WenQuanYi Micro Hei')"
  done
  printf '\r\n'
}

# A REG_MULTI_SZ of one string as REGEDIT4 writes it: the bytes, then two NULs.
multi_sz() { printf '%s' "$1" | od -An -tx1 -v | tr -s ' \n' ',' | sed 's/^,//; s/,$//; s/$/,00,00/'; }

setup_prefix() {
  mkdir -p "$prefix"
  (
    flock 9
    want=$(prefix_settings | sha256sum | cut -d' ' -f1)
    if [ "$(cat "$prefix/.lorvane-ready" 2>/dev/null)" != "$want" ]; then
      if [ -d "$prefix/drive_c" ]; then
        # A server kept alive for that prefix would never end on its own.
        "$wineserver" -k >/dev/null 2>&1 || true
      else
        "$wine" wineboot -i >/dev/null 2>&1 || true
        "$wineserver" -w || true
      fi
      fonts="$prefix/drive_c/windows/Fonts"
      mkdir -p "$fonts"
      for f in /usr/share/wine/fonts/*; do ln -sf "$f" "$fonts/" ; done
      reg=$(mktemp --suffix=.reg)
      prefix_settings > "$reg"
      "$wine" regedit /S "$(winepath_of "$reg")" >/dev/null 2>&1 || "$wine" regedit "$reg" >/dev/null 2>&1 || true
      "$wineserver" -w || true
      rm -f "$reg"
      echo "$want" > "$prefix/.lorvane-ready"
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
