#pragma once
// The command line of lorvane-on-images, the window on NTFS images:
//   [--scan] [--report FILE] [--offset BYTES] LETTER=IMAGE ...
// Each LETTER=IMAGE makes a drive of an image file; --offset BYTES before one
// says that its volume starts that far into the image (a partition of a
// whole-disk image: the partition's start sector times the sector size, as
// fdisk -l or mmls show it; the Windows build reads no partition table).
#include <optional>
#include <string>
#include <vector>

#include "platform/image/ImageVolumePlatform.h"

namespace lorvane::window {

struct Wiring {
  bool scan = false;
  std::wstring report;
  std::vector<std::u16string> drives;  // "D:\" and so on, in the order given
};

// Maps the drives onto images; nullopt when the arguments are wrong.
std::optional<Wiring> WireImages(const std::vector<std::wstring>& args, platform::image::ImageVolumePlatform& images);

}  // namespace lorvane::window
