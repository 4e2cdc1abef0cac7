# Sourced by the scripts that make test volumes with mkntfs and the ntfs-3g
# FUSE mount. They keep their volumes in one folder and make them again only
# when the script (or this file) changes; concurrent callers wait for one
# another.
#   volumes_begin OUTDIR LABEL  ends the script at once when OUTDIR is up to
#                               date; otherwise clears it and makes $mnt
#   new_volume IMG SIZE [mkntfs options...]   formats IMG and mounts it on $mnt
#   close_volume                unmounts it
#   volumes_end                 marks OUTDIR up to date

volumes_begin() {
  volumes_out=$1
  volumes_label=$2
  mkdir -p "$volumes_out"
  exec 9>"$volumes_out/.lock"
  flock 9
  volumes_want=$(cat "$0" "${BASH_SOURCE[0]}" | sha256sum | cut -d' ' -f1)
  if [ -f "$volumes_out/.stamp" ] && [ "$(cat "$volumes_out/.stamp")" = "$volumes_want" ]; then
    exit 0
  fi
  rm -f "$volumes_out/.stamp" "$volumes_out"/*.img
  local tool
  for tool in mkntfs ntfs-3g setfattr fusermount; do
    command -v "$tool" >/dev/null || { echo "$(basename "$0"): $tool is missing (scripts/install-deps.sh)" >&2; exit 1; }
  done
  mnt=$(mktemp -d)
  trap volumes_cleanup EXIT
}

volumes_cleanup() {
  cd /
  if mountpoint -q "$mnt"; then umount "$mnt" || fusermount -u "$mnt" || true; fi
  rmdir "$mnt" 2>/dev/null || true
}

new_volume() {
  local img=$1 size=$2
  shift 2
  rm -f "$img"
  truncate -s "$size" "$img"
  mkntfs -F -f -q -T "$@" -L "$volumes_label" "$img" >/dev/null 2>&1
  ntfs-3g "$img" "$mnt"
}

close_volume() {
  sync
  umount "$mnt"
}

volumes_end() { echo "$volumes_want" >"$volumes_out/.stamp"; }
