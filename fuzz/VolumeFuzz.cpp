// Opens a volume made of the input's bytes and lists it to the end through
// the scanner over the image seam, the way lorvane-scan lists an image file;
// then walks the same bytes with the reader directly. Checks that both end,
// that a volume that cannot be read says why, and that the listing holds
// exactly the entries the reader yields, each line a path on the drive
// ending with its entry's name.
//
// Input: see ChunkedByteSource.h. fuzz/make-volume-seeds.sh makes the seeds
// from real volumes.
#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <memory>
#include <string>
#include <vector>

#include "ChunkedByteSource.h"
#include "FuzzCheck.h"
#include "ntfs/MftEnumerator.h"
#include "ntfs/Volume.h"
#include "platform/image/ImageVolumePlatform.h"
#include "scanner/uSearchNTFS.h"

namespace {

using lorvane::fuzz::ChunkedByteSource;

// A volume larger than this is read as this large: zeros past the input's
// pieces cost nothing to store but a walk over them costs time, and a real
// image of that size would simply take longer to list.
constexpr std::uint64_t kMaxVolumeBytes = 16U * 1024U * 1024U;

class CappedSource final : public lorvane::ntfs::ByteSource {
 public:
  CappedSource(const std::uint8_t* data, std::size_t size) : inner_(data, size) {}
  lorvane::ntfs::ReadStatus ReadAt(std::uint64_t offset, std::span<std::byte> out) override {
    if (offset > kMaxVolumeBytes || out.size() > kMaxVolumeBytes - offset) {
      return lorvane::ntfs::ReadStatus::PastEnd();
    }
    return inner_.ReadAt(offset, out);
  }

 private:
  ChunkedByteSource inner_;
};

struct Entry {
  std::uint64_t fileRef;
  std::u16string name;
};

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  // The reader on its own: every walk ends within the records of $MFT.
  std::vector<Entry> entries;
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
        entries.push_back(Entry{entry.FileReference(), entry.name});
      }
      FUZZ_CHECK(walk.Skipped().Corrupt() <= records);
    }
  }

  // The scanner over the image seam, as the lister runs it.
  lorvane::platform::image::ImageVolumePlatform platform;
  platform.MapDrive(u'D', "fuzz-input.img");
  platform.SetSourceOpener([&](const std::filesystem::path&, lorvane::ntfs::OsError&) {
    return std::unique_ptr<lorvane::ntfs::ByteSource>(std::make_unique<CappedSource>(data, size));
  });
  lorvane::scanner::EntryList list;
  const bool listed = lorvane::scanner::GetNtfsFileList(platform, u'D', list);
  for (std::size_t i = 0; i < list.Count(); ++i) {
    FUZZ_CHECK(list.Object(i) == nullptr);
  }
  if (std::getenv("LORVANE_FUZZ_VERBOSE") != nullptr) {
    std::fprintf(stderr, "listed: %d, lines: %zu, records: %llu, damaged: %llu, cause: %s\n", listed ? 1 : 0,
                 list.Count(), static_cast<unsigned long long>(records),
                 static_cast<unsigned long long>(platform.Skipped().Corrupt()),
                 platform.LastFailure() ? platform.LastFailure()->cause.c_str() : "");
  }
  FUZZ_CHECK(listed == opened);
  if (!listed) {
    FUZZ_CHECK(list.Count() == 0);
    FUZZ_CHECK(platform.LastFailure().has_value() && !platform.LastFailure()->cause.empty());
    return 0;
  }
  FUZZ_CHECK(list.Count() == entries.size());
  std::stable_sort(entries.begin(), entries.end(),
                   [](const Entry& a, const Entry& b) { return a.fileRef < b.fileRef; });
  for (std::size_t i = 0; i < list.Count(); ++i) {
    const std::u16string& text = list.Text(i);
    FUZZ_CHECK(text.compare(0, 3, u"D:\\") == 0);
    const std::u16string& name = entries[i].name;
    FUZZ_CHECK(text.size() >= 3 + name.size() && text.compare(text.size() - name.size(), name.size(), name) == 0);
  }
  return 0;
}
