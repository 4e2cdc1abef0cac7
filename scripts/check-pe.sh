#!/usr/bin/env bash
# Checks the shipped 32-bit program as a file, since this machine cannot run
# it: the kind of executable, what it declares to Windows (manifest, version
# record, icon), the resources the window loads, and that it needs no DLL a
# clean Windows Vista to 10 lacks. One line per check; exit status 1 when any
# check fails.
#
#   bash scripts/check-pe.sh BUILD_DIR [EXE]
#
# EXE defaults to BUILD_DIR/src/app/Lorvane.exe.
set -euo pipefail

if [ $# -lt 1 ] || [ $# -gt 2 ]; then
  echo "usage: $0 BUILD_DIR [EXE]" >&2
  exit 2
fi
build=$1
exe=${2:-$build/src/app/Lorvane.exe}
objdump=i686-w64-mingw32-objdump

if [ ! -f "$exe" ]; then
  echo "check-pe: FAIL: $exe does not exist (build the mingw-i686 preset first: cmake --build --preset mingw-i686)" >&2
  exit 1
fi
if ! command -v "$objdump" >/dev/null; then
  echo "check-pe: FAIL: $objdump not found (scripts/install-deps.sh installs binutils-mingw-w64-i686)" >&2
  exit 1
fi

failures=0
ok() { printf 'ok    %s\n' "$1"; }
fail() {
  printf 'FAIL  %s\n' "$1"
  failures=$((failures + 1))
}
check() {  # check DESCRIPTION COMMAND...: passes when the command succeeds
  local what=$1
  shift
  if "$@"; then ok "$what"; else fail "$what"; fi
}

echo "check-pe: $exe"
headers=$("$objdump" -p "$exe")
has() { grep -Eq "$1" <<<"$headers"; }

check "PE32 for i386 (file format pei-i386, optional header magic 010b)" \
  eval 'has "file format pei-i386" && has "^Magic[[:space:]]+010b"'
check "GUI subsystem (Subsystem 2, Windows GUI)" has "^Subsystem[[:space:]]+0*2[[:space:]]+\(Windows GUI\)"
check "large-address-aware" has "^[[:space:]]+large address aware"

# Imports: only DLLs that come with Windows Vista and later; no runtime DLL of
# the compiler (the runtime is linked statically).
allowed="advapi32 comctl32 comdlg32 dwmapi gdi32 imm32 kernel32 msimg32 msvcrt ntdll ole32 oleaut32 shell32 shlwapi usp10
  user32 uxtheme version windowscodecs winmm ws2_32"
dlls=$(awk '/DLL Name:/ { print tolower($3) }' <<<"$headers" | sort -u)
bad=()
for dll in $dlls; do
  base=${dll%.dll}
  if ! grep -qw -- "$base" <<<"$allowed"; then bad+=("$dll"); fi
done
if [ -z "$dlls" ]; then
  fail "imports: no import table found"
elif [ ${#bad[@]} -ne 0 ]; then
  fail "imports only system DLLs: not allowed: ${bad[*]} (all: $(echo $dlls))"
else
  ok "imports only system DLLs: $(echo $dlls)"
fi

# Functions a per-monitor-aware window is tempted to import that Windows
# Vista and 7 do not have: imported by name, they stop the program from
# starting there. They must be looked up at run time instead.
newer="GetDpiForWindow GetDpiForSystem GetSystemMetricsForDpi SystemParametersInfoForDpi AdjustWindowRectExForDpi
  EnableNonClientDpiScaling SetProcessDpiAwarenessContext SetThreadDpiAwarenessContext GetThreadDpiAwarenessContext
  GetWindowDpiAwarenessContext AreDpiAwarenessContextsEqual GetAwarenessFromDpiAwarenessContext
  SetProcessDpiAwareness GetProcessDpiAwareness GetDpiForMonitor LogicalToPhysicalPointForPerMonitorDPI
  GetSystemTimePreciseAsFileTime CreateFile2 SetThreadDescription GetThreadDescription WaitOnAddress
  WakeByAddressSingle WakeByAddressAll InitializeSynchronizationBarrier EnterSynchronizationBarrier"
functions=$(awk '/DLL Name:/ { inside = 1; next } inside && NF >= 3 && $1 ~ /^[0-9a-f]+$/ { print $3 }
  /^$/ { inside = 0 }' <<<"$headers" | sort -u)
late=()
for f in $newer; do
  if grep -qx -- "$f" <<<"$functions"; then late+=("$f"); fi
done
if [ ${#late[@]} -ne 0 ]; then
  fail "imports nothing newer than Windows Vista: imports ${late[*]}"
else
  ok "imports nothing newer than Windows Vista ($(wc -l <<<"$functions") functions checked by name)"
fi

# The resources, read from the file's resource directory.
if ! python3 - "$exe" <<'PY'; then
import re
import struct
import sys
import xml.etree.ElementTree as ET
import zlib

path = sys.argv[1]
data = open(path, "rb").read()
failures = 0


def report(passed, what):
    global failures
    print(("ok    " if passed else "FAIL  ") + what)
    if not passed:
        failures += 1


def u16(o):
    return struct.unpack_from("<H", data, o)[0]


def u32(o):
    return struct.unpack_from("<I", data, o)[0]


# --- the resource directory: {(type, name): bytes}, names as ints or strings
pe = u32(0x3C)
sections_at = pe + 24 + u16(pe + 20)
sections = []
for i in range(u16(pe + 6)):
    s = sections_at + 40 * i
    sections.append((u32(s + 12), u32(s + 8), u32(s + 20), u32(s + 16)))  # rva, vsize, raw offset, raw size
optional = pe + 24
resource_rva = u32(optional + 96 + 8 * 2)


def offset_of(rva):
    for start, vsize, raw, rawsize in sections:
        if start <= rva < start + max(vsize, rawsize):
            return raw + rva - start
    raise ValueError(f"RVA {rva:#x} is in no section")


resources = {}
if resource_rva:
    base = offset_of(resource_rva)

    def name_of(entry):
        n = u32(entry)
        if n & 0x80000000:
            at = base + (n & 0x7FFFFFFF)
            return data[at + 2:at + 2 + 2 * u16(at)].decode("utf-16-le")
        return n

    def walk(table, level, key):
        count = u16(table + 12) + u16(table + 14)
        for i in range(count):
            entry = table + 16 + 8 * i
            target = u32(entry + 4)
            k = key + (name_of(entry),)
            if target & 0x80000000:
                walk(base + (target & 0x7FFFFFFF), level + 1, k)
            else:
                leaf = base + target
                at = offset_of(u32(leaf))
                resources.setdefault(k[:2], data[at:at + u32(leaf + 4)])

    walk(base, 0, ())

RT_ICON, RT_GROUP_ICON, RT_RCDATA, RT_VERSION, RT_MANIFEST = 3, 14, 10, 16, 24


# --- manifest
def manifest_check():
    blob = resources.get((RT_MANIFEST, 1))
    if blob is None:
        return "no RT_MANIFEST resource with id 1"
    root = ET.fromstring(blob)
    local = lambda e: e.tag.rsplit("}", 1)[-1]
    elements = list(root.iter())
    def text_of(name):
        return [(e.text or "").strip() for e in elements if local(e) == name]
    problems = []
    if text_of("dpiAware") != ["true/pm"]:
        problems.append(f"dpiAware {text_of('dpiAware')}")
    if text_of("dpiAwareness") != ["PerMonitorV2"]:
        problems.append(f"dpiAwareness {text_of('dpiAwareness')}")
    controls = [e.attrib for e in elements if local(e) == "assemblyIdentity"
                and e.attrib.get("name") == "Microsoft.Windows.Common-Controls"]
    want = {"version": "6.0.0.0", "processorArchitecture": "*", "language": "*", "publicKeyToken": "6595b64144ccf1df"}
    if len(controls) != 1 or any(controls[0].get(k, "").lower() != v.lower() for k, v in want.items()):
        problems.append(f"common controls dependency {controls}")
    levels = [e.attrib for e in elements if local(e) == "requestedExecutionLevel"]
    if levels != [{"level": "asInvoker", "uiAccess": "false"}]:
        problems.append(f"requestedExecutionLevel {levels}")
    systems = sorted(e.attrib.get("Id", "").lower() for e in elements if local(e) == "supportedOS")
    want_systems = sorted(["{e2011457-1546-43c5-a5fe-008deee3d3f0}", "{35138b9a-5d96-4fbd-8e2d-a2440225f93a}",
                           "{4a2f28e3-53b9-4441-ba9c-d69d4a4a6e38}", "{1f676c76-80e1-4239-95bb-83d0f6d0da78}",
                           "{8e0f7a12-bfb3-4fe8-b9a5-48fd50a15a9a}"])
    if systems != want_systems:
        problems.append(f"supportedOS {systems}")
    return "; ".join(problems)


try:
    problem = manifest_check()
except ET.ParseError as e:
    problem = f"not well-formed XML: {e}"
report(not problem, "manifest: true/pm + PerMonitorV2, common controls 6.0.0.0 (any processor and language), "
       "asInvoker without UI access, Vista/7/8/8.1/10" + (f": {problem}" if problem else ""))


# --- version record
def version_nodes(blob, at, end):
    """Yields (key, value bytes, value type, children range) of the nodes in blob[at:end]."""
    while at + 6 <= end:
        length, value_length, value_type = struct.unpack_from("<HHH", blob, at)
        if length == 0:
            break
        key_end = at + 6
        while blob[key_end:key_end + 2] != b"\0\0":
            key_end += 2
        key = blob[at + 6:key_end].decode("utf-16-le")
        value_at = (key_end + 2 + 3) & ~3
        value_bytes = value_length * 2 if value_type == 1 else value_length
        value = blob[value_at:value_at + value_bytes]
        children = (value_at + value_bytes + 3) & ~3
        yield key, value, value_type, (children, at + length)
        at = (at + length + 3) & ~3


def version_check():
    blob = resources.get((RT_VERSION, 1))
    if blob is None:
        return "no RT_VERSION resource with id 1"
    (root_key, fixed, _, (child_at, child_end)), = list(version_nodes(blob, 0, len(blob)))
    problems = []
    if root_key != "VS_VERSION_INFO" or len(fixed) != 52 or struct.unpack_from("<I", fixed)[0] != 0xFEEF04BD:
        return "no VS_FIXEDFILEINFO"
    f = struct.unpack_from("<13I", fixed)
    version = lambda ms, ls: f"{ms >> 16}.{ms & 0xFFFF}.{ls >> 16}.{ls & 0xFFFF}"
    if version(f[2], f[3]) != "1.0.0.1":
        problems.append(f"file version {version(f[2], f[3])}")
    if version(f[4], f[5]) != "1.0.0.0":
        problems.append(f"product version {version(f[4], f[5])}")
    if f[8] != 0x4:
        problems.append(f"file OS {f[8]:#x} (want VOS__WINDOWS32)")
    if f[9] != 0x1:
        problems.append(f"file type {f[9]} (want VFT_APP)")
    tables, translations = {}, []
    for key, _, _, (at, end) in version_nodes(blob, child_at, child_end):
        if key == "StringFileInfo":
            for table, _, _, (sat, send) in version_nodes(blob, at, end):
                tables[table] = {k: v.decode("utf-16-le").rstrip("\0")
                                 for k, v, _, _ in version_nodes(blob, sat, send)}
        elif key == "VarFileInfo":
            for vkey, value, _, _ in version_nodes(blob, at, end):
                if vkey == "Translation":
                    translations += [struct.unpack_from("<HH", value, i) for i in range(0, len(value), 4)]
    if list(tables) != ["040904E4"]:
        problems.append(f"string tables {list(tables)} (want only 040904E4)")
    strings = tables.get("040904E4", {})
    want = {"FileDescription": "Lorvane", "FileVersion": "1.0.0.1", "ProgramID": "Lorvane",
            "ProductName": "Lorvane", "ProductVersion": "1.0.0.0"}
    if set(strings) != set(want) | {"CompanyName"} or not strings.get("CompanyName"):
        problems.append(f"keys {sorted(strings)}")
    for k, v in want.items():
        if strings.get(k) != v:
            problems.append(f"{k} {strings.get(k)!r} (want {v!r})")
    if translations != [(0x0409, 0x04E4)]:
        problems.append("translations " + ", ".join(f"{a:04X}/{b:04X}" for a, b in translations))
    return "; ".join(problems)


try:
    problem = version_check()
except (struct.error, ValueError, UnicodeDecodeError) as e:
    problem = f"malformed: {e}"
report(not problem, "version record: 1.0.0.1 / 1.0.0.0, VFT_APP, VOS__WINDOWS32, the six strings in 040904E4, "
       "Translation 0409/04E4 only" + (f": {problem}" if problem else ""))


# --- PNG pictures
def png_info(blob):
    """(width, height, bit depth, colour type, interlace) of a whole, intact PNG, or a reason it is not one."""
    if blob[:8] != b"\x89PNG\r\n\x1a\n":
        return "no PNG signature"
    at, ihdr, seen_end = 8, None, False
    while at + 12 <= len(blob):
        length, kind = struct.unpack_from(">I4s", blob, at)
        body = blob[at + 8:at + 8 + length]
        if len(body) != length or at + 12 + length > len(blob):
            return "chunk runs past the end"
        if zlib.crc32(kind + body) != struct.unpack_from(">I", blob, at + 8 + length)[0]:
            return f"bad CRC in {kind.decode(errors='replace')}"
        if kind == b"IHDR":
            ihdr = struct.unpack(">IIBBBBB", body)
        at += 12 + length
        if kind == b"IEND":
            seen_end = True
            break
    if ihdr is None or not seen_end:
        return "no IHDR or IEND"
    return ihdr[0], ihdr[1], ihdr[2], ihdr[3], ihdr[6]


for name, size in (("PNG_IMAGE1", (446, 484)), ("PNG_IMAGE2", (410, 455))):
    blob = resources.get((RT_RCDATA, name))
    info = png_info(blob) if blob is not None else "missing"
    passed = info == (size[0], size[1], 8, 6, 0)
    report(passed, f"{name} (RCDATA): PNG {size[0]} x {size[1]}, 8-bit RGBA (colour type 6), not interlaced"
           + ("" if passed else f": {info}"))

# --- layout description
form = resources.get((RT_RCDATA, "TFORM1"))
report(bool(form), "TFORM1 (RCDATA): the window's layout description" +
       ("" if form else (": empty" if form is not None else ": missing")))


# --- icon group
def icon_check():
    group = resources.get((RT_GROUP_ICON, "MAINICON"))
    if group is None:
        return "no MAINICON icon group"
    reserved, kind, count = struct.unpack_from("<HHH", group)
    if kind != 1 or len(group) < 6 + 14 * count:
        return "malformed group"
    seen, problems = [], []
    for i in range(count):
        w, h, _, _, _, bits, _, icon_id = struct.unpack_from("<BBBBHHIH", group, 6 + 14 * i)
        w, h = w or 256, h or 256
        image = resources.get((RT_ICON, icon_id))
        if image is None:
            problems.append(f"image {icon_id} missing")
            continue
        if image[:8] == b"\x89PNG\r\n\x1a\n":
            info = png_info(image)
            actual = (info[0], info[1], 32) if isinstance(info, tuple) and info[3] == 6 and info[2] == 8 else info
        else:
            _, bw, bh, _, bbits = struct.unpack_from("<IiiHH", image)
            actual = (bw, bh // 2, bbits)
        if actual != (w, h, 32) or bits != 32:
            problems.append(f"entry {w}x{h}/{bits} bits holds {actual}")
        seen.append(w)
    if sorted(seen) != [16, 32, 48, 64, 128] or count != 5:
        problems.append(f"sizes {seen}")
    return "; ".join(problems)


try:
    problem = icon_check()
except struct.error as e:
    problem = f"malformed: {e}"
report(not problem, "MAINICON: five 32-bit images, 128, 64, 48, 32 and 16 px" + (f": {problem}" if problem else ""))

sys.exit(1 if failures else 0)
PY
  failures=$((failures + 1))
fi

if [ "$failures" -ne 0 ]; then
  echo "check-pe: FAILED: $exe does not carry what the shipped program must (see the FAIL lines above)" >&2
  exit 1
fi
echo "check-pe: all checks passed"
