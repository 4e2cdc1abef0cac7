// Corrupt volumes, one class of damage per row, each made by patching a small
// real volume (tests/support/make-test-volume.sh) at offsets found by parsing
// it. Every row is listed the way lorvane-scan lists an image: the scanner
// over the image seam, from a file. What must happen: no crash and no hang
// (each row runs against a deadline), a clear error for a volume that cannot
// be read at all, and otherwise every readable record listed while the
// damaged ones are counted, with their reason.
#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <functional>
#include <future>
#include <map>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include "base/Utf.h"
#include "corrupt/BaseVolume.h"
#include "corrupt/TestImage.h"
#include "ntfs/ByteSource.h"
#include "ntfs/Volume.h"
#include "platform/image/ImageVolumePlatform.h"
#include "scanner/uSearchNTFS.h"

namespace lorvane::testing {
namespace {

using ntfs::SkipReason;

constexpr auto kDeadline = std::chrono::seconds(60);

// Record header fields.
constexpr std::size_t kUsaOffset = 0x04;
constexpr std::size_t kUsaCount = 0x06;
constexpr std::size_t kFirstAttribute = 0x14;
constexpr std::size_t kBytesInUse = 0x18;
// Attribute header fields.
constexpr std::size_t kAttrLength = 0x04;
constexpr std::size_t kAttrNameLength = 0x09;
constexpr std::size_t kValueLength = 0x10;
constexpr std::size_t kValueOffset = 0x14;
constexpr std::size_t kAllocatedSize = 0x28;
constexpr std::size_t kDataSize = 0x30;
constexpr std::size_t kInitializedSize = 0x38;
// Attribute types.
constexpr std::uint32_t kStandardInformation = 0x10;
constexpr std::uint32_t kAttributeList = 0x20;
constexpr std::uint32_t kFileName = 0x30;
constexpr std::uint32_t kData = 0x80;

struct Listing {
  bool listed = false;
  std::vector<std::u16string> paths;
  std::string cause;  // why nothing was listed, in words
  ntfs::SkipCounters skipped;
  std::optional<ntfs::VolumeError> openError;  // the reader's own verdict on the bytes
};

// Lists an image as the lister does, and opens it with the reader directly.
// A row that does not finish in time ends the whole test program: a hung
// walk cannot be stopped from outside its thread.
Listing ListImage(const std::filesystem::path& image, const std::vector<std::byte>& bytes) {
  auto work = std::async(std::launch::async, [&] {
    Listing out;
    ntfs::MemoryByteSource memory(bytes);
    auto volume = ntfs::Volume::Open(memory);
    if (!volume) {
      out.openError = volume.error();
    }
    platform::image::ImageVolumePlatform platform;
    platform.MapDrive(u'D', image);
    scanner::EntryList list;
    out.listed = scanner::GetNtfsFileList(platform, u'D', list);
    for (std::size_t i = 0; i < list.Count(); ++i) {
      out.paths.push_back(list.Text(i));
    }
    if (platform.LastFailure()) {
      out.cause = platform.LastFailure()->cause;
    }
    out.skipped = platform.Skipped();
    return out;
  });
  if (work.wait_for(kDeadline) != std::future_status::ready) {
    std::fprintf(stderr, "listing %s did not end within %lld s\n", image.c_str(),
                 static_cast<long long>(kDeadline.count()));
    std::fflush(stderr);
    std::_Exit(1);
  }
  return work.get();
}

bool Has(const Listing& listing, std::u16string_view path) {
  return std::find(listing.paths.begin(), listing.paths.end(), path) != listing.paths.end();
}

std::size_t CountEndingWith(const Listing& listing, std::u16string_view tail) {
  return static_cast<std::size_t>(std::count_if(listing.paths.begin(), listing.paths.end(), [&](const auto& p) {
    return p.size() >= tail.size() && p.compare(p.size() - tail.size(), tail.size(), tail) == 0;
  }));
}

// The records of the base volume the rows aim at.
struct Known {
  std::uint64_t top = 0, readme = 0, data = 0, docs = 0, chain = 0, many = 0, few = 0;
  std::vector<std::uint64_t> chainFiles;  // f001 ... f300
};

Known Find(const TestImage& image) {
  auto find = [&](std::u16string_view name) {
    const auto index = image.FindRecord(name);
    if (!index) {
      throw std::runtime_error("base volume lacks " + ToUtf8(name));
    }
    return *index;
  };
  Known k;
  k.top = find(u"top.txt");
  k.readme = find(u"readme.txt");
  k.data = find(u"data.txt");
  k.docs = find(u"docs");
  k.chain = find(u"chain");
  k.many = find(u"many");
  k.few = find(u"few");
  for (int i = 1; i <= 300; ++i) {
    char name[8];
    std::snprintf(name, sizeof name, "f%03d", i);
    k.chainFiles.push_back(find(std::u16string(name, name + 4)));
  }
  return k;
}

std::u16string ChainName(int i) {
  char name[8];
  std::snprintf(name, sizeof name, "f%03d", i);
  return std::u16string(name, name + 4);
}

// --- patches ------------------------------------------------------------

void Boot(TestImage& image, std::size_t offset, std::size_t width, std::uint64_t value) {
  Put(image.Bytes(), offset, width, value);
}

void Header(TestImage& image, std::uint64_t record, std::size_t offset, std::size_t width, std::uint64_t value) {
  image.EditRecord(record, [&](std::span<std::byte> r) { Put(r, offset, width, value); });
}

// Patches a field of a record's first attribute of a type, fix-ups kept right.
void Attribute(TestImage& image, std::uint64_t record, std::uint32_t type, std::size_t offset, std::size_t width,
               std::uint64_t value) {
  image.EditRecord(record, [&](std::span<std::byte> r) {
    const auto at = TestImage::FindAttribute(r, type);
    if (!at) {
      throw std::runtime_error("record lacks the attribute to patch");
    }
    Put(r, *at + offset, width, value);
  });
}

// Patches a field of the value of every $FILE_NAME of a record.
void FileNames(TestImage& image, std::uint64_t record, std::size_t offset, std::size_t width, std::uint64_t value) {
  image.EditRecord(record, [&](std::span<std::byte> r) {
    for (int nth = 0;; ++nth) {
      const auto at = TestImage::FindAttribute(r, kFileName, nth);
      if (!at) {
        return;
      }
      Put(r, *at + Get(r, *at + kValueOffset, 2) + offset, width, value);
    }
  });
}

void SetParent(TestImage& image, std::uint64_t record, std::uint64_t parentReference) {
  FileNames(image, record, 0, 8, parentReference);
}

// Rewrites the head of the first run of a record's first non-resident
// attribute of a type: its header byte and the bytes after it.
void FirstRun(TestImage& image, std::uint64_t record, std::uint32_t type, std::vector<std::uint8_t> bytes) {
  image.EditRecord(record, [&](std::span<std::byte> r) {
    const auto at = TestImage::FindAttribute(r, type);
    const std::size_t runs = TestImage::RunsOffset(r, *at);
    for (std::size_t i = 0; i < bytes.size(); ++i) {
      Put(r, runs + i, 1, bytes[i]);
    }
  });
}

// Sets the offset field of the first run of an attribute to the largest
// positive value its width holds: a run far beyond the volume.
void FirstRunFarAway(TestImage& image, std::uint64_t record, std::uint32_t type) {
  image.EditRecord(record, [&](std::span<std::byte> r) {
    const auto at = TestImage::FindAttribute(r, type);
    const std::size_t runs = TestImage::RunsOffset(r, *at);
    const std::size_t head = Get(r, runs, 1);
    const std::size_t lengthBytes = head & 15U;
    const std::size_t offsetBytes = head >> 4U;
    for (std::size_t i = 0; i < offsetBytes; ++i) {
      Put(r, runs + 1 + lengthBytes + i, 1, i + 1 == offsetBytes ? 0x7F : 0xFF);
    }
  });
}

void FirstRunZeroLength(TestImage& image, std::uint64_t record, std::uint32_t type) {
  image.EditRecord(record, [&](std::span<std::byte> r) {
    const auto at = TestImage::FindAttribute(r, type);
    const std::size_t runs = TestImage::RunsOffset(r, *at);
    const std::size_t lengthBytes = Get(r, runs, 1) & 15U;
    for (std::size_t i = 0; i < lengthBytes; ++i) {
      Put(r, runs + 1 + i, 1, 0);
    }
  });
}

// The bytes of a record's non-resident attribute list, where they lie in the
// image (the base volume's lists fit in one run).
std::span<std::byte> ListBytes(TestImage& image, std::uint64_t record) {
  const std::vector<std::byte> r = image.Record(record);
  const auto at = TestImage::FindAttribute(r, kAttributeList);
  const auto runs = TestImage::DecodeRuns(r, *at);
  const std::uint64_t size = Get(r, *at + kDataSize, 8);
  return std::span(image.Bytes()).subspan(runs.at(0).lcn * image.BytesPerCluster(), size);
}

// Calls edit on every entry of a record's attribute list.
void ListEntries(TestImage& image, std::uint64_t record, const std::function<void(std::span<std::byte>)>& edit) {
  const std::span<std::byte> list = ListBytes(image, record);
  for (std::size_t at = 0; at + 0x1A <= list.size();) {
    const std::size_t length = Get(list, at + 4, 2);
    edit(list.subspan(at, length));
    at += length;
  }
}

// Breaks the update sequence of a record's second 512-byte block.
void FixupMismatch(TestImage& image, std::uint64_t record) {
  const std::uint64_t at = image.RecordOffset(record) + 1022;
  Put(image.Bytes(), at, 2, Get(image.Bytes(), at, 2) ^ 0x5A5AU);
}

void Truncate(TestImage& image, std::size_t size) { image.Bytes().resize(size); }

// --- the table ----------------------------------------------------------

struct Row {
  const char* what;
  std::function<void(TestImage&, const Known&)> patch;
  // A volume that cannot be read at all: nothing listed, a cause in words.
  bool unreadable = false;
  // Otherwise: how many entries of the base listing are gone, and the reason
  // at least that many records are counted under.
  std::size_t lost = 0;
  std::optional<SkipReason> reason;
  // Paths that must be listed, and bare names no line may end with.
  std::vector<std::u16string> present;
  std::vector<std::u16string> absent;
};

const std::vector<std::u16string> kAlwaysThere = {u"D:\\top.txt", u"D:\\docs\\a\\b\\data.txt", u"D:\\chain\\f150"};

std::vector<Row> Rows() {
  const std::uint64_t kFarRecord = 0x0001000000ABCDEFULL;
  return {
      // Boot sector sizes: zero, not a power of two, huge, overflowing.
      {"bytes per sector zero", [](TestImage& i, const Known&) { Boot(i, 0x0B, 2, 0); }, true},
      {"bytes per sector not a power of two", [](TestImage& i, const Known&) { Boot(i, 0x0B, 2, 3000); }, true},
      {"bytes per sector huge", [](TestImage& i, const Known&) { Boot(i, 0x0B, 2, 0x8000); }, true},
      {"sectors per cluster zero", [](TestImage& i, const Known&) { Boot(i, 0x0D, 1, 0); }, true},
      {"sectors per cluster 2^16 (cluster too large)", [](TestImage& i, const Known&) { Boot(i, 0x0D, 1, 0xF0); },
       true},
      {"sectors per cluster 2^127 (overflow)", [](TestImage& i, const Known&) { Boot(i, 0x0D, 1, 0x81); }, true},
      {"clusters per record zero", [](TestImage& i, const Known&) { Boot(i, 0x40, 1, 0); }, true},
      {"record size 2^40 bytes", [](TestImage& i, const Known&) { Boot(i, 0x40, 1, 0xD8); }, true},
      {"record size 2^-128 (shift overflow)", [](TestImage& i, const Known&) { Boot(i, 0x40, 1, 0x80); }, true},
      {"record of 127 clusters", [](TestImage& i, const Known&) { Boot(i, 0x40, 1, 0x7F); }, true},
      {"$MFT cluster past 64 bits of bytes", [](TestImage& i, const Known&) { Boot(i, 0x30, 8, ~0ULL); }, true},
      {"$MFT cluster past the volume", [](TestImage& i, const Known&) { Boot(i, 0x30, 8, 0x100000); }, true},
      {"volume of zero sectors", [](TestImage& i, const Known&) { Boot(i, 0x28, 8, 0); }, true},
      {"volume sectors overflow 64 bits of bytes", [](TestImage& i, const Known&) { Boot(i, 0x28, 8, ~0ULL >> 1); },
       true},
      {"not NTFS at all", [](TestImage& i, const Known&) { Boot(i, 0x03, 8, 0x2020202054414658ULL); }, true},

      // Record headers: update sequence place and size, attribute offset, bytes in use.
      {"update sequence array past the record",
       [](TestImage& i, const Known& k) { Header(i, k.chainFiles[9], kUsaOffset, 2, 0xFFF0); },
       false,
       1,
       SkipReason::kBadFixupArray,
       kAlwaysThere,
       {u"f010"}},
      {"update sequence array inside the header",
       [](TestImage& i, const Known& k) { Header(i, k.chainFiles[9], kUsaOffset, 2, 2); },
       false,
       1,
       SkipReason::kBadFixupArray,
       kAlwaysThere,
       {u"f010"}},
      {"update sequence count zero",
       [](TestImage& i, const Known& k) { Header(i, k.chainFiles[9], kUsaCount, 2, 0); },
       false,
       1,
       SkipReason::kBadFixupArray,
       kAlwaysThere,
       {u"f010"}},
      {"update sequence count huge",
       [](TestImage& i, const Known& k) { Header(i, k.chainFiles[9], kUsaCount, 2, 0xFFFF); },
       false,
       1,
       SkipReason::kBadFixupArray,
       kAlwaysThere,
       {u"f010"}},
      {"first attribute past the record",
       [](TestImage& i, const Known& k) { Header(i, k.chainFiles[9], kFirstAttribute, 2, 0xFFF8); },
       false,
       1,
       SkipReason::kBadHeader,
       kAlwaysThere,
       {u"f010"}},
      {"first attribute inside the header",
       [](TestImage& i, const Known& k) { Header(i, k.chainFiles[9], kFirstAttribute, 2, 0x08); },
       false,
       1,
       SkipReason::kBadHeader,
       kAlwaysThere,
       {u"f010"}},
      {"bytes in use past the record",
       [](TestImage& i, const Known& k) { Header(i, k.chainFiles[9], kBytesInUse, 4, 0xFFFFFFF0U); },
       false,
       1,
       SkipReason::kBadHeader,
       kAlwaysThere,
       {u"f010"}},
      {"fix-up mismatch",
       [](TestImage& i, const Known& k) { FixupMismatch(i, k.chainFiles[9]); },
       false,
       1,
       SkipReason::kFixupMismatch,
       kAlwaysThere,
       {u"f010"}},
      {"record marked BAAD",
       [](TestImage& i, const Known& k) { Put(i.Bytes(), i.RecordOffset(k.chainFiles[9]), 4, 0x44414142U); },
       false,
       1,
       SkipReason::kBaadRecord,
       kAlwaysThere,
       {u"f010"}},
      {"record with a foreign signature",
       [](TestImage& i, const Known& k) { Put(i.Bytes(), i.RecordOffset(k.chainFiles[9]), 4, 0x21212121U); },
       false,
       1,
       SkipReason::kBadSignature,
       kAlwaysThere,
       {u"f010"}},

      // Attribute lengths: zero, shorter than a header, past the record.
      {"attribute of length zero",
       [](TestImage& i, const Known& k) { Attribute(i, k.chainFiles[10], kStandardInformation, kAttrLength, 4, 0); },
       false,
       1,
       SkipReason::kBadAttribute,
       kAlwaysThere,
       {u"f011"}},
      {"attribute shorter than its header",
       [](TestImage& i, const Known& k) { Attribute(i, k.chainFiles[10], kFileName, kAttrLength, 4, 8); },
       false,
       1,
       SkipReason::kBadAttribute,
       kAlwaysThere,
       {u"f011"}},
      {"attribute past the record's end",
       [](TestImage& i, const Known& k) { Attribute(i, k.chainFiles[10], kFileName, kAttrLength, 4, 0x10000); },
       false,
       1,
       SkipReason::kBadAttribute,
       kAlwaysThere,
       {u"f011"}},
      {"attribute name past the attribute",
       [](TestImage& i, const Known& k) { Attribute(i, k.chainFiles[10], kFileName, kAttrNameLength, 1, 0xFF); },
       false,
       1,
       SkipReason::kBadAttribute,
       kAlwaysThere,
       {u"f011"}},
      // Offset plus size past 32 bits; name longer than its value.
      {"value offset plus length overflows",
       [](TestImage& i, const Known& k) {
         Attribute(i, k.chainFiles[10], kFileName, kValueLength, 4, 0xFFFFFFF0U);
         Attribute(i, k.chainFiles[10], kFileName, kValueOffset, 2, 0xFFF0);
       },
       false,
       1,
       SkipReason::kBadAttribute,
       kAlwaysThere,
       {u"f011"}},
      {"value longer than its attribute",
       [](TestImage& i, const Known& k) { Attribute(i, k.chainFiles[10], kFileName, kValueLength, 4, 0x1000); },
       false,
       1,
       SkipReason::kBadAttribute,
       kAlwaysThere,
       {u"f011"}},
      {"$FILE_NAME name past its value",
       [](TestImage& i, const Known& k) { FileNames(i, k.chainFiles[10], 0x40, 1, 0xFF); },
       false,
       1,
       SkipReason::kBadFileName,
       kAlwaysThere,
       {u"f011"}},
      {"$FILE_NAME value shorter than its fixed part",
       [](TestImage& i, const Known& k) { Attribute(i, k.chainFiles[10], kFileName, kValueLength, 4, 0x20); },
       false,
       1,
       SkipReason::kBadFileName,
       kAlwaysThere,
       {u"f011"}},

      // Data runs of $MFT itself: the volume cannot be read.
      {"$MFT run field wider than 8 bytes", [](TestImage& i, const Known&) { FirstRun(i, 0, kData, {0x19}); }, true},
      {"$MFT run offset field wider than 8 bytes", [](TestImage& i, const Known&) { FirstRun(i, 0, kData, {0x91}); },
       true},
      {"$MFT run of zero length", [](TestImage& i, const Known&) { FirstRunZeroLength(i, 0, kData); }, true},
      {"$MFT run beyond the volume", [](TestImage& i, const Known&) { FirstRunFarAway(i, 0, kData); }, true},
      {"$MFT run of 2^56 clusters",
       [](TestImage& i, const Known&) {
         FirstRun(i, 0, kData, {0x17, 0, 0, 0, 0, 0, 0, 1});
       },
       true},
      {"$MFT data size 2^60 (huge allocation)",
       [](TestImage& i, const Known&) {
         Attribute(i, 0, kData, kAllocatedSize, 8, 1ULL << 60);
         Attribute(i, 0, kData, kDataSize, 8, 1ULL << 60);
         Attribute(i, 0, kData, kInitializedSize, 8, 1ULL << 60);
       },
       true},
      // Data runs of an attribute list: that file alone is lost.
      {"attribute list run field wider than 8 bytes",
       [](TestImage& i, const Known& k) { FirstRun(i, k.many, kAttributeList, {0x19}); },
       false,
       1,
       SkipReason::kBadAttributeList,
       kAlwaysThere,
       {u"many"}},
      {"attribute list run of zero length",
       [](TestImage& i, const Known& k) { FirstRunZeroLength(i, k.many, kAttributeList); },
       false,
       1,
       SkipReason::kBadAttributeList,
       kAlwaysThere,
       {u"many"}},
      {"attribute list run beyond the volume",
       [](TestImage& i, const Known& k) { FirstRunFarAway(i, k.many, kAttributeList); },
       false,
       1,
       SkipReason::kBadAttributeList,
       kAlwaysThere,
       {u"many"}},
      {"attribute list of 2^40 bytes (huge allocation)",
       [](TestImage& i, const Known& k) {
         Attribute(i, k.many, kAttributeList, kAllocatedSize, 8, 1ULL << 40);
         Attribute(i, k.many, kAttributeList, kDataSize, 8, 1ULL << 40);
         Attribute(i, k.many, kAttributeList, kInitializedSize, 8, 1ULL << 40);
       },
       false,
       1,
       SkipReason::kBadAttributeList,
       kAlwaysThere,
       {u"many"}},
      // A file's own data runs are never read to list it.
      {"a file's data runs corrupt", [](TestImage& i, const Known& k) { FirstRun(i, k.data, kData, {0x19}); }, false, 0,
       std::nullopt, kAlwaysThere},

      // Attribute lists: empty, pointing back at their own record, at a
      // foreign record, past the table.
      {"empty attribute list",
       [](TestImage& i, const Known& k) {
         Attribute(i, k.many, kAttributeList, kDataSize, 8, 0);
         Attribute(i, k.many, kAttributeList, kInitializedSize, 8, 0);
       },
       false,
       0,
       std::nullopt,
       {u"D:\\links\\many"}},
      {"attribute list pointing at its own record",
       [](TestImage& i, const Known& k) {
         const std::uint64_t self = i.Reference(k.many);
         ListEntries(i, k.many, [&](std::span<std::byte> e) { Put(e, 0x10, 8, self); });
       },
       false,
       0,
       std::nullopt,
       {u"D:\\links\\many"}},
      {"attribute list pointing at a foreign record",
       [](TestImage& i, const Known& k) {
         const std::uint64_t foreign = i.Reference(k.top);
         ListEntries(i, k.many, [&](std::span<std::byte> e) {
           if (Get(e, 0, 4) == kFileName) {
             Put(e, 0x10, 8, foreign);
           }
         });
       },
       false,
       0,
       std::nullopt,
       {u"D:\\links\\many", u"D:\\top.txt"}},
      {"attribute list pointing past the table",
       [=](TestImage& i, const Known& k) {
         ListEntries(i, k.many, [&](std::span<std::byte> e) {
           if (Get(e, 0, 4) == kFileName) {
             Put(e, 0x10, 8, kFarRecord);
           }
         });
       },
       false,
       0,
       std::nullopt,
       {u"D:\\links\\many"}},
      {"attribute list entry of length zero",
       [](TestImage& i, const Known& k) { Put(ListBytes(i, k.many), 4, 2, 0); },
       false,
       0,
       std::nullopt,
       {u"D:\\links\\many"}},

      // Parents: self, rings, deep chains, missing.
      {"a file that is its own parent",
       [](TestImage& i, const Known& k) { SetParent(i, k.chainFiles[0], i.Reference(k.chainFiles[0])); },
       false,
       0,
       std::nullopt,
       {u"D:\\f001", u"D:\\chain\\f002"}},
      {"two folders that are each other's parent",
       [](TestImage& i, const Known& k) {
         SetParent(i, k.chainFiles[0], i.Reference(k.chainFiles[1]));
         SetParent(i, k.chainFiles[1], i.Reference(k.chainFiles[0]));
       },
       false,
       0,
       std::nullopt,
       {u"D:\\f002\\f001", u"D:\\f001\\f002"}},
      {"a parent past the table",
       [=](TestImage& i, const Known& k) { SetParent(i, k.chainFiles[0], kFarRecord); },
       false,
       0,
       std::nullopt,
       {u"D:\\f001"}},
      {"a chain 300 deep",
       [](TestImage& i, const Known& k) {
         for (std::size_t n = 1; n < k.chainFiles.size(); ++n) {
           SetParent(i, k.chainFiles[n], i.Reference(k.chainFiles[n - 1]));
         }
       },
       false, 0, std::nullopt,
       [] {
         std::u16string deep = u"D:\\chain";
         for (int n = 1; n <= 300; ++n) {
           deep += u"\\" + ChainName(n);
         }
         return std::vector<std::u16string>{deep, u"D:\\top.txt"};
       }()},

      // Truncated images.
      {"empty image", [](TestImage& i, const Known&) { Truncate(i, 0); }, true},
      {"image shorter than a boot sector", [](TestImage& i, const Known&) { Truncate(i, 100); }, true},
      {"image of the boot sector alone", [](TestImage& i, const Known&) { Truncate(i, 512); }, true},
      {"image cut inside $MFT's own record", [](TestImage& i, const Known&) { Truncate(i, i.RecordOffset(0) + 600); },
       true},
  };
}

class CorruptVolume : public ::testing::Test {
 protected:
  void SetUp() override {
    const BaseVolume& base = GetBaseVolume();
    if (base.path.empty()) {
      GTEST_SKIP() << base.whyNot;
    }
  }
};

TEST_F(CorruptVolume, EveryClassOfDamage) {
  const TestImage pristine = TestImage::Load(GetBaseVolume().path);
  const Known known = Find(pristine);
  const std::filesystem::path folder = ScratchFolder("corrupt");

  const Listing base = ListImage(GetBaseVolume().path, pristine.Bytes());
  ASSERT_TRUE(base.listed) << base.cause;
  ASSERT_EQ(base.skipped.Corrupt(), 0U);
  for (const auto& path : kAlwaysThere) {
    ASSERT_TRUE(Has(base, path)) << ToUtf8(path);
  }

  for (const Row& row : Rows()) {
    SCOPED_TRACE(row.what);
    TestImage image = pristine;
    row.patch(image, known);
    const std::filesystem::path file = folder / "patched.img";
    image.Save(file);
    const Listing got = ListImage(file, image.Bytes());

    if (row.unreadable) {
      EXPECT_FALSE(got.listed);
      EXPECT_TRUE(got.paths.empty());
      EXPECT_FALSE(got.cause.empty()) << "no cause given";
      EXPECT_TRUE(got.openError.has_value());
      continue;
    }
    EXPECT_TRUE(got.listed) << got.cause;
    EXPECT_EQ(got.paths.size(), base.paths.size() - row.lost);
    if (row.reason) {
      EXPECT_GE(got.skipped.Count(*row.reason), row.lost) << "reason: " << ntfs::Describe(*row.reason);
    }
    if (row.lost == 0) {
      EXPECT_EQ(got.skipped.Corrupt(), 0U);
    }
    for (const auto& path : row.present) {
      EXPECT_TRUE(Has(got, path)) << "missing " << ToUtf8(path);
    }
    for (const auto& name : row.absent) {
      EXPECT_EQ(CountEndingWith(got, u"\\" + name), 0U) << "still listed: " << ToUtf8(name);
    }
    // No record takes another's name.
    EXPECT_EQ(CountEndingWith(got, u"\\top.txt"), 1U);
  }
  std::filesystem::remove_all(folder);
}

}  // namespace
}  // namespace lorvane::testing
