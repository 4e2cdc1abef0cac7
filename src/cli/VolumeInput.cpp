/*
 * Opens the volume in layers: the file, a window onto part of it if needed, then the NTFS volume
 * on top. The first step that fails ends the work with a message and an exit status, which
 * OpenVolumeTelling prints and reduces to the status.
 */
#include "cli/VolumeInput.h"

#include "cli/Lister.h"
#include "ntfs/FileByteSource.h"
#include "ntfs/RangeByteSource.h"

namespace lorvane::cli {

std::variant<OpenedVolume, NoVolume> OpenVolumeInput(const Options& options) {
  Chosen chosen;
  // A $MFT copy skips the choice of partition, so chosen keeps its defaults.
  if (!options.mftFile) {
    auto place = ChooseVolume(options);
    if (auto* none = std::get_if<NoVolume>(&place)) {
      return std::move(*none);
    }
    chosen = std::get<Chosen>(std::move(place));
  }
  const platform::image::ImageRange& range = chosen.range;
  ntfs::OsError openError;
  std::unique_ptr<ntfs::ByteSource> source = ntfs::OpenFileByteSource(options.volume, openError);
  if (!source) {
    return NoVolume{kExitFailure, openError.text};
  }
  // The window takes over the file source, so source still owns the whole chain.
  if (range.offset != 0 || range.length) {
    source = std::make_unique<ntfs::RangeByteSource>(std::move(source), range.offset, range.length);
  }
  auto volume = options.mftFile ? ntfs::Volume::OpenMftFile(*source) : ntfs::Volume::Open(*source);
  if (!volume) {
    return NoVolume{kExitFailure, ntfs::Describe(volume.error())};
  }
  // Moving the pointer leaves the source object in place, so the volume opened on it stays valid.
  return OpenedVolume(std::move(source), std::move(volume).value(), std::move(chosen.note));
}

std::variant<OpenedVolume, int> OpenVolumeTelling(const Options& options, std::FILE* err) {
  auto opened = OpenVolumeInput(options);
  if (auto* none = std::get_if<NoVolume>(&opened)) {
    std::fprintf(err, "lorvane-scan: %s: %s\n", options.volume.c_str(), none->message.c_str());
    return none->status;
  }
  // Refers into opened, so it is printed before the move below.
  const std::string& note = std::get<OpenedVolume>(opened).note();
  if (!note.empty()) {
    std::fprintf(err, "lorvane-scan: %s: %s\n", options.volume.c_str(), note.c_str());
  }
  return std::move(std::get<OpenedVolume>(opened));
}

}  // namespace lorvane::cli
