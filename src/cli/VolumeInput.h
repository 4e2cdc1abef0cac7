#pragma once
// The volume the command line names, opened for the readers that walk $MFT
// themselves (the timeline, the change journal) rather than through the
// scanner: a bare volume, a partition of a disk image, the bytes from an
// offset, or a $MFT file copied off a volume.
#include <cstdio>
#include <memory>
#include <optional>
#include <string>
#include <variant>

#include "cli/DiskImage.h"
#include "cli/Options.h"
#include "ntfs/ByteSource.h"
#include "ntfs/Volume.h"

namespace lorvane::cli {

class OpenedVolume {
 public:
  OpenedVolume(std::unique_ptr<ntfs::ByteSource> source, ntfs::Volume volume, std::string note)
      : source_(std::move(source)), volume_(std::move(volume)), note_(std::move(note)) {}
  OpenedVolume(OpenedVolume&&) = default;
  OpenedVolume& operator=(OpenedVolume&&) = delete;
  OpenedVolume(const OpenedVolume&) = delete;
  OpenedVolume& operator=(const OpenedVolume&) = delete;
  ~OpenedVolume() = default;

  [[nodiscard]] const ntfs::Volume& volume() const noexcept { return volume_; }
  // What the user should hear of the choice of partition (a fault it has),
  // or nothing.
  [[nodiscard]] const std::string& note() const noexcept { return note_; }

 private:
  // The volume reads through the source: the source must outlive it and
  // stay where it is, hence the pointer.
  std::unique_ptr<ntfs::ByteSource> source_;
  ntfs::Volume volume_;
  std::string note_;
};

// Opens what options names. On failure the NoVolume says why in one line
// (without the file's name) and with the exit status that tells it.
std::variant<OpenedVolume, NoVolume> OpenVolumeInput(const Options& options);

// The same for a listing: the choice's note, or why nothing opened, goes to
// err as the lister's own line; the failure is the exit status that tells it.
std::variant<OpenedVolume, int> OpenVolumeTelling(const Options& options, std::FILE* err);

}  // namespace lorvane::cli
