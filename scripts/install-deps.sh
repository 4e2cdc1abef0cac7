#!/usr/bin/env bash
# Installs the Debian packages the build, the tests and the tools need, when
# any is missing. Safe to run again: it does nothing when all are present.
set -euo pipefail

packages=(
  # native build and tests
  build-essential cmake ninja-build pkg-config libgtest-dev libgmock-dev googletest libbenchmark-dev
  clang libclang-rt-14-dev
  # real NTFS volumes and the independent oracle
  ntfs-3g ntfs-3g-dev attr sleuthkit dosfstools exfatprogs fuse3 zstd xxd
  # whole-disk images: reading their partition tables, and making them in tests
  libfdisk-dev fdisk zlib1g-dev
  # the benchmark's script, its measure of peak memory, and the profiler used to tune the scan
  python3 linux-perf time
  # the man page, made from the lister's own --help at build time
  help2man
  # Windows cross builds, and their tests in a real window under Wine
  g++-mingw-w64-i686-posix g++-mingw-w64-x86-64-posix binutils-mingw-w64-i686 binutils-mingw-w64-x86-64
  wine64 libwine fonts-wine xvfb xauth x11-apps fonts-wqy-microhei icoutils imagemagick python3-pil
  # drawing the pictures and the icon (scripts/make-resources.py)
  qrencode fonts-dejavu-core
)

if [ "${1:-}" = "--list" ]; then
  printf '%s\n' "${packages[@]}"
  exit 0
fi

missing=()
for p in "${packages[@]}"; do
  if ! dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q 'install ok installed'; then
    missing+=("$p")
  fi
done
[ ${#missing[@]} -eq 0 ] && exit 0

echo "Installing: ${missing[*]}" >&2
sudo_cmd=()
if [ "$(id -u)" -ne 0 ]; then
  sudo_cmd=(sudo)
fi
export DEBIAN_FRONTEND=noninteractive
"${sudo_cmd[@]}" apt-get update -qq
"${sudo_cmd[@]}" apt-get install -y -qq --no-install-recommends "${missing[@]}" >&2
