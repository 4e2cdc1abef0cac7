// Opens a volume made of the input's bytes and lists it to the end through
// the scanner over the image seam, the way lorvane-scan lists an image file,
// with answer buffers small enough that the enumeration goes on over many
// answers; then walks the same bytes with the reader directly. Checks that
// both end, that a volume that cannot be read says why, and that the listing
// holds exactly the entries the reader yields, each line a path on the drive
// ending with its entry's name.
//
// Input: see ChunkedByteSource.h. fuzz/make-volume-seeds.sh makes the seeds
// from real volumes.
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <memory>
#include <string>
#include <vector>

#include "ChunkedByteSource.h"
#include "FuzzCheck.h"
#include "ListingCheck.h"
#include "SmallAnswerPlatform.h"
#include "TimelineCheck.h"
#include "ntfs/MftEnumerator.h"
#include "ntfs/Volume.h"
#include "platform/image/ImageVolumePlatform.h"
#include "scanner/uSearchNTFS.h"

using lorvane::fuzz::CappedSource;

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  // The reader on its own: every walk ends within the records of $MFT.
  std::vector<lorvane::fuzz::WalkedEntry> entries;
  std::uint64_t records = 0;
  bool opened = false;
  {
    CappedSource source(data, size);
    auto volume = lorvane::ntfs::Volume::Open(source);
    if (volume) {
      opened = true;
      records = volume->RecordCount();
      lorvane::ntfs::MftEnumerator walk(*volume);
      lorvane::ntfs::FileEntry entry;
      while (walk.Next(entry)) {
        FUZZ_CHECK(entries.size() < records);
        entries.push_back({entry.FileReference(), entry.name});
      }
      FUZZ_CHECK(walk.Skipped().Corrupt() <= records);
      lorvane::fuzz::CheckTimelines(*volume);
    }
  }

  // The scanner over the image seam, as the lister runs it; the answers'
  // size follows from the input's.
  lorvane::platform::image::ImageVolumePlatform platform;
  platform.MapDrive(u'D', "fuzz-input.img");
  platform.SetSourceOpener([&](const std::filesystem::path&, lorvane::ntfs::OsError&) {
    return std::unique_ptr<lorvane::ntfs::ByteSource>(std::make_unique<CappedSource>(data, size));
  });
  lorvane::fuzz::SmallAnswerPlatform small(platform, lorvane::fuzz::kSmallestAnswer + size % 256);
  lorvane::scanner::EntryList list;
  const bool listed = lorvane::scanner::GetNtfsFileList(small, u'D', list);
  if (std::getenv("LORVANE_FUZZ_VERBOSE") != nullptr) {
    std::fprintf(stderr, "listed: %d, lines: %zu, answers: %zu, records: %llu, damaged: %llu, cause: %s\n",
                 listed ? 1 : 0, list.Count(), small.answers, static_cast<unsigned long long>(records),
                 static_cast<unsigned long long>(platform.Skipped().Corrupt()),
                 platform.LastFailure() ? platform.LastFailure()->cause.c_str() : "");
  }
  FUZZ_CHECK(listed == opened);
  if (!listed) {
    FUZZ_CHECK(list.Count() == 0);
    FUZZ_CHECK(platform.LastFailure().has_value() && !platform.LastFailure()->cause.empty());
    return 0;
  }
  lorvane::fuzz::CheckListing(list, std::move(entries));
  return 0;
}
