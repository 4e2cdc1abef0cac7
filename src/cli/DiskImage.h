#pragma once
// Where in the image the lister's volume lies: the whole image for a bare
// volume, the one NTFS partition of a whole-disk image, the partition the
// user chose, or the bytes from the offset the user named.
#include <string>
#include <variant>

#include "cli/Options.h"
#include "platform/image/ImageVolumePlatform.h"

namespace lorvane::cli {

// The volume chosen, and what the user must know of it: the fault of a
// partition the table's rules forbid ("" when it keeps them).
struct Chosen {
  platform::image::ImageRange range;
  std::string note;
};

// Why no volume could be chosen, and the exit status that tells it.
struct NoVolume {
  int status = 1;
  std::string message;  // may hold several lines: the partitions to choose from
};

std::variant<Chosen, NoVolume> ChooseVolume(const Options& options);

}  // namespace lorvane::cli
