// Lists a $MFT file made of the input's bytes through the scanner over the
// image seam, the way lorvane-scan --mft lists one (answers small enough that
// the enumeration goes on over many), then walks the same bytes with the
// reader directly. Checks that both end, that a file that cannot be read says
// why, that every count stays within the table's records, and that the
// listing holds exactly the entries the reader yields, each line a path on
// the drive ending with its entry's name.
//
// Input: the file's size (8 bytes), then pieces of it (ChunkedByteSource.h).
// fuzz/trim_mft.py makes the seeds from real volumes' $MFT.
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
using lorvane::ntfs::SkipReason;

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  std::vector<lorvane::fuzz::WalkedEntry> entries;
  std::uint64_t records = 0;
  bool opened = false;
  {
    CappedSource source(data, size);
    auto volume = lorvane::ntfs::Volume::OpenMftFile(source);
    if (volume) {
      opened = true;
      records = volume->RecordCount();
      FUZZ_CHECK(!volume->HoldsVolume());
      FUZZ_CHECK(volume->ReachableRecords() <= records);
      lorvane::ntfs::MftEnumerator walk(*volume);
      lorvane::ntfs::FileEntry entry;
      while (walk.Next(entry)) {
        FUZZ_CHECK(entries.size() < records);
        entries.push_back({entry.FileReference(), entry.name});
      }
      FUZZ_CHECK(walk.Skipped().Corrupt() <= records);
      FUZZ_CHECK(walk.Skipped().Count(SkipReason::kListOutsideMft) <= records);
      lorvane::fuzz::CheckTimelines(*volume);
    }
  }

  lorvane::platform::image::ImageVolumePlatform platform;
  platform.MapMftFile(u'D', "fuzz-input.mft");
  platform.SetSourceOpener([&](const std::filesystem::path&, lorvane::ntfs::OsError&) {
    return std::unique_ptr<lorvane::ntfs::ByteSource>(std::make_unique<CappedSource>(data, size));
  });
  lorvane::fuzz::SmallAnswerPlatform small(platform, lorvane::fuzz::kSmallestAnswer + size % 256);
  lorvane::scanner::EntryList list;
  const bool listed = lorvane::scanner::GetNtfsFileList(small, u'D', list);
  if (std::getenv("LORVANE_FUZZ_VERBOSE") != nullptr) {
    std::fprintf(stderr,
                 "listed: %d, lines: %zu, answers: %zu, records: %llu, damaged: %llu, lists outside: %llu, "
                 "cause: %s\n",
                 listed ? 1 : 0, list.Count(), small.answers, static_cast<unsigned long long>(records),
                 static_cast<unsigned long long>(platform.Skipped().Corrupt()),
                 static_cast<unsigned long long>(platform.Skipped().Count(SkipReason::kListOutsideMft)),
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
