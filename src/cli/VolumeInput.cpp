#include "cli/VolumeInput.h"

#include "cli/Lister.h"
#include "ntfs/FileByteSource.h"
#include "ntfs/RangeByteSource.h"

namespace lorvane::cli {

std::variant<OpenedVolume, NoVolume> OpenVolumeInput(const Options& options) {
  platform::image::ImageRange range;
  if (!options.mftFile) {
    auto place = ChooseVolume(options);
    if (auto* none = std::get_if<NoVolume>(&place)) {
      return std::move(*none);
    }
    range = std::get<platform::image::ImageRange>(place);
  }
  ntfs::OsError openError;
  std::unique_ptr<ntfs::ByteSource> source = ntfs::OpenFileByteSource(options.volume, openError);
  if (!source) {
    return NoVolume{kExitFailure, openError.text};
  }
  if (range.offset != 0 || range.length) {
    source = std::make_unique<ntfs::RangeByteSource>(std::move(source), range.offset, range.length);
  }
  auto volume = options.mftFile ? ntfs::Volume::OpenMftFile(*source) : ntfs::Volume::Open(*source);
  if (!volume) {
    return NoVolume{kExitFailure, ntfs::Describe(volume.error())};
  }
  return OpenedVolume(std::move(source), std::move(volume).value());
}

}  // namespace lorvane::cli
