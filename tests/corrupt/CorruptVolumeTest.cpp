// Corrupt volumes, one class of damage per row, each made by patching a small
// real volume (tests/support/make-test-volume.sh) at offsets found by parsing
// it. Every row is listed the way lorvane-scan lists an image: the scanner
// over the image seam, from a file. What must happen: no crash and no hang
// (each row runs against a deadline), a clear error for a volume that cannot
// be read at all, and otherwise every readable record listed while the
// damaged ones are counted, with their reason. The work of every row is
// counted, bytes read and steps over attribute lists, and held to the size
// of the image: numbers read from the bytes never set it. So is the work of
// the timeline, in every format, over the same images.
#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cctype>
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
#include "corrupt/CountingSource.h"
#include "corrupt/TestImage.h"
#include "ntfs/ByteSource.h"
#include "ntfs/MftEnumerator.h"
#include "ntfs/Volume.h"
#include "platform/image/ImageVolumePlatform.h"
#include "scanner/ByteSink.h"
#include "scanner/uSearchNTFS.h"
#include "timeline/Timeline.h"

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
constexpr std::size_t kLastVcn = 0x18;
constexpr std::size_t kAllocatedSize = 0x28;
constexpr std::size_t kDataSize = 0x30;
constexpr std::size_t kInitializedSize = 0x38;
// Attribute types.
constexpr std::uint32_t kStandardInformation = 0x10;
constexpr std::uint32_t kAttributeList = 0x20;
constexpr std::uint32_t kFileName = 0x30;
constexpr std::uint32_t kData = 0x80;

// A timeline's bytes, counted and dropped.
class CountingSink final : public ByteSink {
 public:
  void Write(std::span<const std::byte> bytes) override { written += bytes.size(); }
  std::uint64_t written = 0;
};

// The work of one timeline: bytes read from the image and written out, the
// steps over attribute lists and the records read besides base records.
struct TimelineWork {
  std::uint64_t read = 0;
  std::uint64_t written = 0;
  std::uint64_t rows = 0;
  std::uint64_t listSteps = 0;
  std::uint64_t extensionReads = 0;
};

constexpr std::array<timeline::Format, 3> kFormats = {timeline::Format::kBodyfile, timeline::Format::kCsv,
                                                      timeline::Format::kJsonl};
const char* FormatName(timeline::Format format) {
  switch (format) {
    case timeline::Format::kCsv:
      return "csv";
    case timeline::Format::kJsonl:
      return "jsonl";
    case timeline::Format::kBodyfile:
      break;
  }
  return "bodyfile";
}

struct Listing {
  bool listed = false;
  std::vector<std::u16string> paths;
  std::string cause;  // why nothing was listed, in words
  ntfs::SkipCounters skipped;
  std::optional<ntfs::VolumeError> openError;  // the reader's own verdict on the bytes
  // The work: bytes the lister read, bytes the reader's own walk read, and
  // the steps that walk and the opening took over attribute lists.
  std::uint64_t listerBytes = 0;
  std::uint64_t walkBytes = 0;
  std::uint64_t listSteps = 0;
  // The timeline of a volume the reader opens, in each of kFormats.
  std::vector<TimelineWork> timelines;
};

// Lists an image as the lister does, and opens it with the reader directly.
// A row that does not finish in time ends the whole test program: a hung
// walk cannot be stopped from outside its thread.
Listing ListImage(const std::filesystem::path& image, const std::vector<std::byte>& bytes) {
  auto work = std::async(std::launch::async, [&] {
    Listing out;
    auto walkRead = std::make_shared<std::uint64_t>(0);
    CountingSource memory(bytes, walkRead);
    auto volume = ntfs::Volume::Open(memory);
    if (!volume) {
      out.openError = volume.error();
    } else {
      ntfs::MftEnumerator walk(*volume);
      ntfs::FileEntry entry;
      while (walk.Next(entry)) {
      }
      out.listSteps = volume->ListSteps() + walk.ListSteps();
    }
    out.walkBytes = *walkRead;
    if (volume) {
      for (const timeline::Format format : kFormats) {
        auto read = std::make_shared<std::uint64_t>(0);
        CountingSource source(bytes, read);
        auto opened = ntfs::Volume::Open(source);
        if (!opened) {
          break;
        }
        CountingSink sink;
        timeline::TimelineOptions options;
        options.format = format;
        const timeline::RowStats stats = timeline::WriteTimeline(*opened, options, sink);
        out.timelines.push_back({*read, sink.written, stats.rows, stats.listSteps, stats.extensionReads});
      }
    }
    auto listerRead = std::make_shared<std::uint64_t>(0);
    platform::image::ImageVolumePlatform platform;
    platform.MapDrive(u'D', image);
    platform.SetSourceOpener([&](const std::filesystem::path&, ntfs::OsError&) {
      return std::unique_ptr<ntfs::ByteSource>(std::make_unique<CountingSource>(bytes, listerRead));
    });
    scanner::EntryList list;
    out.listed = scanner::GetNtfsFileList(platform, u'D', list);
    for (std::size_t i = 0; i < list.Count(); ++i) {
      out.paths.push_back(list.Text(i));
    }
    if (platform.LastFailure()) {
      out.cause = platform.LastFailure()->cause;
    }
    out.skipped = platform.Skipped();
    out.listerBytes = *listerRead;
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

// Header fields lie well before the first block's last two bytes, so the
// fix-ups never cover them: patched in place, even the update sequence's own.
void Header(TestImage& image, std::uint64_t record, std::size_t offset, std::size_t width, std::uint64_t value) {
  Put(image.Bytes(), image.RecordOffset(record) + offset, width, value);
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

// Replaces the whole run list of a record's first non-resident attribute of
// a type; the rest of its room is zeroed.
void ReplaceRuns(TestImage& image, std::uint64_t record, std::uint32_t type, std::vector<std::uint8_t> bytes) {
  image.EditRecord(record, [&](std::span<std::byte> r) {
    const auto at = TestImage::FindAttribute(r, type);
    const std::size_t runs = TestImage::RunsOffset(r, *at);
    const std::size_t room = *at + Get(r, *at + kAttrLength, 4) - runs;
    if (bytes.size() > room) {
      throw std::runtime_error("no room for the runs");
    }
    for (std::size_t i = 0; i < room; ++i) {
      Put(r, runs + i, 1, i < bytes.size() ? bytes[i] : 0);
    }
  });
}

// One run of 127 clusters at cluster 0x7FFFFFFF, far past the volume.
const std::vector<std::uint8_t> kRunFarAway = {0x41, 0x7F, 0xFF, 0xFF, 0xFF, 0x7F, 0x00};
// One run of 2^32 clusters at cluster 4.
const std::vector<std::uint8_t> kRunHuge = {0x15, 0x00, 0x00, 0x00, 0x00, 0x01, 0x04, 0x00};
// One run of 127 clusters at cluster 0x7F, inside the volume, where no table is.
const std::vector<std::uint8_t> kRunElsewhere = {0x11, 0x7F, 0x7F, 0x00};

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

// Gives a record the 72-byte $STANDARD_INFORMATION Windows writes (mkntfs
// and ntfs-3g write 48 bytes, without a change number) holding this change
// number, moving the attributes after it.
void SetChangeNumber(TestImage& image, std::uint64_t record, std::int64_t usn) {
  image.EditRecord(record, [&](std::span<std::byte> r) {
    const std::size_t at = *TestImage::FindAttribute(r, kStandardInformation);
    const std::size_t length = Get(r, at + kAttrLength, 4);
    const std::size_t used = Get(r, kBytesInUse, 4);
    if (Get(r, at + kValueLength, 4) != 48 || used + 24 > r.size()) {
      throw std::runtime_error("cannot grow $STANDARD_INFORMATION here");
    }
    std::copy_backward(r.begin() + static_cast<std::ptrdiff_t>(at + length),
                       r.begin() + static_cast<std::ptrdiff_t>(used),
                       r.begin() + static_cast<std::ptrdiff_t>(used + 24));
    std::fill_n(r.begin() + static_cast<std::ptrdiff_t>(at + length), 24, std::byte{0});
    Put(r, at + kAttrLength, 4, length + 24);
    Put(r, at + kValueLength, 4, 72);
    Put(r, kBytesInUse, 4, used + 24);
    Put(r, at + Get(r, at + kValueOffset, 2) + 64, 8, static_cast<std::uint64_t>(usn));
  });
}

// Breaks the update sequence of a record's second 512-byte block.
void FixupMismatch(TestImage& image, std::uint64_t record) {
  const std::uint64_t at = image.RecordOffset(record) + 1022;
  Put(image.Bytes(), at, 2, Get(image.Bytes(), at, 2) ^ 0x5A5AU);
}

void Truncate(TestImage& image, std::size_t size) { image.Bytes().resize(size); }

// Gives a record's first attribute of a type room for exactly these runs,
// moving the attributes after it.
void SetRuns(TestImage& image, std::uint64_t record, std::uint32_t type, const std::vector<std::uint8_t>& runs) {
  image.EditRecord(record, [&](std::span<std::byte> r) {
    const std::size_t at = *TestImage::FindAttribute(r, type);
    const std::size_t length = Get(r, at + kAttrLength, 4);
    const std::size_t runsAt = TestImage::RunsOffset(r, at);
    const std::size_t grown = ((runsAt - at + runs.size() + 1 + 7) & ~std::size_t{7});
    const std::size_t used = Get(r, kBytesInUse, 4);
    if (used - length + grown > r.size()) {
      throw std::runtime_error("no room for the runs");
    }
    std::vector<std::byte> tail(r.begin() + static_cast<std::ptrdiff_t>(at + length),
                                r.begin() + static_cast<std::ptrdiff_t>(used));
    std::copy(tail.begin(), tail.end(), r.begin() + static_cast<std::ptrdiff_t>(at + grown));
    for (std::size_t i = runsAt; i < at + grown; ++i) {
      Put(r, i, 1, i - runsAt < runs.size() ? runs[i - runsAt] : 0);
    }
    Put(r, at + kAttrLength, 4, grown);
    Put(r, kBytesInUse, 4, used - length + grown);
  });
}

// Puts an attribute into a record before its first attribute of a type.
void InsertAttribute(TestImage& image, std::uint64_t record, std::uint32_t beforeType,
                     const std::vector<std::byte>& attribute) {
  image.EditRecord(record, [&](std::span<std::byte> r) {
    const std::size_t at = *TestImage::FindAttribute(r, beforeType);
    const std::size_t used = Get(r, kBytesInUse, 4);
    if (used + attribute.size() > r.size()) {
      throw std::runtime_error("no room for the attribute");
    }
    std::copy_backward(r.begin() + static_cast<std::ptrdiff_t>(at), r.begin() + static_cast<std::ptrdiff_t>(used),
                       r.begin() + static_cast<std::ptrdiff_t>(used + attribute.size()));
    std::copy(attribute.begin(), attribute.end(), r.begin() + static_cast<std::ptrdiff_t>(at));
    Put(r, kBytesInUse, 4, used + attribute.size());
  });
}

// Fills what room a record has left with the smallest attributes there are.
void FillWithTinyAttributes(TestImage& image, std::uint64_t record) {
  image.EditRecord(record, [&](std::span<std::byte> r) {
    constexpr std::size_t kTiny = 0x18;
    std::size_t end = TestImage::AttributesEnd(r);
    std::size_t used = Get(r, kBytesInUse, 4);
    for (std::uint16_t instance = 0x100; used + kTiny <= r.size(); ++instance) {
      std::fill_n(r.begin() + static_cast<std::ptrdiff_t>(end), kTiny, std::byte{0});
      Put(r, end, 4, 0x100);  // $LOGGED_UTILITY_STREAM, empty
      Put(r, end + kAttrLength, 4, kTiny);
      Put(r, end + 0x0E, 2, instance);
      Put(r, end + kValueOffset, 2, kTiny);
      end += kTiny;
      used += kTiny;
      Put(r, end, 4, 0xFFFFFFFFU);
    }
    Put(r, kBytesInUse, 4, used);
  });
}

// A non-resident $ATTRIBUTE_LIST of size bytes held by these runs.
std::vector<std::byte> NonResidentList(const std::vector<std::uint8_t>& runs, std::uint64_t size) {
  std::vector<std::byte> a((0x40 + runs.size() + 1 + 7) & ~std::size_t{7});
  Put(a, 0, 4, kAttributeList);
  Put(a, kAttrLength, 4, a.size());
  Put(a, 0x08, 1, 1);
  Put(a, 0x0E, 2, 0x40);
  Put(a, 0x20, 2, 0x40);
  Put(a, kLastVcn, 8, (size + 4095) / 4096 - 1);
  Put(a, kAllocatedSize, 8, (size + 4095) / 4096 * 4096);
  Put(a, kDataSize, 8, size);
  Put(a, kInitializedSize, 8, size);
  for (std::size_t i = 0; i < runs.size(); ++i) {
    Put(a, 0x40 + i, 1, runs[i]);
  }
  return a;
}

// Sets $MFT's size to this many clusters: sizes and last VCN.
void MftClusters(TestImage& image, std::uint64_t clusters) {
  Attribute(image, 0, kData, kLastVcn, 8, clusters - 1);
  for (const std::size_t field : {kAllocatedSize, kDataSize, kInitializedSize}) {
    Attribute(image, 0, kData, field, 8, clusters * image.BytesPerCluster());
  }
}

// $MFT's one run, then copies of its first 8 clusters (delta 0: the same
// clusters again), as many as asked.
std::vector<std::uint8_t> MftRunsRepeated(const TestImage& image, std::size_t copies) {
  const auto lcn = static_cast<std::uint8_t>(Get(image.Bytes(), 0x30, 8));
  std::vector<std::uint8_t> runs = {0x11, 0x7F, lcn};
  for (std::size_t i = 0; i < copies; ++i) {
    runs.insert(runs.end(), {0x11, 0x08, 0x00});
  }
  return runs;
}

// The first of count clusters that hold nothing the reader reads: past the
// boot sector, $MFT, the lists and the file data of the base volume.
std::uint64_t FreeClusters(const TestImage& image, const Known& k, std::uint64_t count) {
  std::vector<TestImage::Run> used = {{0, 1}};
  auto take = [&](std::uint64_t record, std::uint32_t type) {
    const std::vector<std::byte> r = image.Record(record);
    const auto runs = TestImage::DecodeRuns(r, *TestImage::FindAttribute(r, type));
    used.insert(used.end(), runs.begin(), runs.end());
  };
  take(0, kData);
  take(k.data, kData);
  for (std::uint64_t record = 0; record < image.RecordCount(); ++record) {
    const std::vector<std::byte> r = image.Record(record);
    if (Get(r, 0, 4) == 0x454C4946U) {  // "FILE"
      const auto list = TestImage::FindAttribute(r, kAttributeList);
      if (list && Get(r, *list + 0x08, 1) != 0) {
        take(record, kAttributeList);
      }
    }
  }
  const std::uint64_t clusters = image.Bytes().size() / image.BytesPerCluster();
  for (std::uint64_t first = 1; first + count < clusters; ++first) {
    if (std::none_of(used.begin(), used.end(),
                     [&](const TestImage::Run& u) { return first < u.lcn + u.count && u.lcn < first + count; })) {
      return first;
    }
  }
  throw std::runtime_error("no free clusters");
}

// Runs of 256 clusters (1 MiB) from cluster first on.
std::vector<std::uint8_t> RunOf256(std::uint64_t first) {
  return {0x32,
          0x00,
          0x01,
          static_cast<std::uint8_t>(first),
          static_cast<std::uint8_t>(first >> 8),
          static_cast<std::uint8_t>(first >> 16)};
}

// Writes a 1 MiB attribute list at cluster first: 32,768 entries of $FILE_NAME,
// the nth naming record segment(n) with an instance no record holds.
void WriteHostileList(TestImage& image, std::uint64_t first, const std::function<std::uint64_t(std::size_t)>& segment) {
  const std::span<std::byte> list = std::span(image.Bytes()).subspan(first * image.BytesPerCluster(), 1U << 20);
  for (std::size_t n = 0; n * 0x20 < list.size(); ++n) {
    const std::span<std::byte> e = list.subspan(n * 0x20, 0x20);
    std::fill(e.begin(), e.end(), std::byte{0});
    Put(e, 0, 4, kFileName);
    Put(e, 4, 2, 0x20);
    Put(e, 7, 1, 0x1A);
    Put(e, 0x10, 8, segment(n));
    Put(e, 0x18, 2, 0x7777);
  }
}

// --- the table ----------------------------------------------------------

using Patch = std::function<void(TestImage&, const Known&)>;

struct Row {
  std::string what;
  Patch patch;
  // A volume that cannot be read at all: nothing listed, a cause in words;
  // the reader's verdict, when the row is about one.
  bool unreadable = false;
  std::optional<ntfs::VolumeError::Code> openCode;
  // Otherwise: how many entries of the base listing are gone (none: not
  // fixed), and a reason that at least one record is counted under.
  std::optional<std::size_t> lost;
  std::optional<SkipReason> reason;
  // Paths that must be listed, and bare names no line may end with.
  std::vector<std::u16string> present;
  std::vector<std::u16string> absent;
};

const std::vector<std::u16string> kAlwaysThere = {u"D:\\top.txt", u"D:\\docs\\a\\b\\data.txt", u"D:\\chain\\f150"};

Row Unreadable(std::string what, Patch patch) {
  Row row;
  row.what = std::move(what);
  row.patch = std::move(patch);
  row.unreadable = true;
  return row;
}

// One file's record is damaged: that file alone is missing, counted.
Row Lost(std::string what, SkipReason reason, std::u16string name, Patch patch) {
  Row row;
  row.what = std::move(what);
  row.patch = std::move(patch);
  row.lost = 1;
  row.reason = reason;
  row.present = kAlwaysThere;
  row.absent = {std::move(name)};
  return row;
}

// Nothing is lost: every entry is still listed, these paths among them.
Row Kept(std::string what, std::vector<std::u16string> present, Patch patch) {
  Row row;
  row.what = std::move(what);
  row.patch = std::move(patch);
  row.lost = 0;
  row.present = std::move(present);
  return row;
}

// Byte patches at fixed places.
Patch BootField(std::size_t offset, std::size_t width, std::uint64_t value) {
  return [=](TestImage& i, const Known&) { Put(i.Bytes(), offset, width, value); };
}
Patch ChainHeader(std::size_t offset, std::size_t width, std::uint64_t value) {
  return [=](TestImage& i, const Known& k) { Header(i, k.chainFiles[9], offset, width, value); };
}
Patch ChainAttribute(std::uint32_t type, std::size_t offset, std::size_t width, std::uint64_t value) {
  return [=](TestImage& i, const Known& k) { Attribute(i, k.chainFiles[10], type, offset, width, value); };
}
Patch Sizes(std::uint64_t Known::*record, std::uint64_t fixedRecord, std::uint32_t type, std::uint64_t size) {
  return [=](TestImage& i, const Known& k) {
    const std::uint64_t r = record != nullptr ? k.*record : fixedRecord;
    for (const std::size_t field : {kAllocatedSize, kDataSize, kInitializedSize}) {
      Attribute(i, r, type, field, 8, size);
    }
  };
}
Patch ManyListEntries(std::function<void(TestImage&, const Known&, std::span<std::byte>)> edit) {
  return [=](TestImage& i, const Known& k) { ListEntries(i, k.many, [&](std::span<std::byte> e) { edit(i, k, e); }); };
}

std::vector<Row> Rows() {
  constexpr std::uint64_t kFarRecord = 0x0001000000ABCDEFULL;
  std::u16string deepest = u"D:\\chain";
  for (int n = 1; n <= 300; ++n) {
    // Appended in two steps: GCC 12 at -O3 sees overlapping copies in
    // u"\\" + string that cannot happen, and warnings are errors.
    deepest += u'\\';
    deepest += ChainName(n);
  }
  return {
      // Boot sector sizes: zero, not a power of two, huge, overflowing.
      Unreadable("bytes per sector zero", BootField(0x0B, 2, 0)),
      Unreadable("bytes per sector not a power of two", BootField(0x0B, 2, 3000)),
      Unreadable("bytes per sector huge", BootField(0x0B, 2, 0x8000)),
      Unreadable("sectors per cluster zero", BootField(0x0D, 1, 0)),
      Unreadable("sectors per cluster 2^16 (cluster too large)", BootField(0x0D, 1, 0xF0)),
      Unreadable("sectors per cluster 2^127 (shift overflow)", BootField(0x0D, 1, 0x81)),
      Unreadable("clusters per record zero", BootField(0x40, 1, 0)),
      Unreadable("record size 2^40 bytes", BootField(0x40, 1, 0xD8)),
      Unreadable("record size 2^128 bytes (shift overflow)", BootField(0x40, 1, 0x80)),
      Unreadable("record of 127 clusters", BootField(0x40, 1, 0x7F)),
      Unreadable("$MFT cluster past 64 bits of bytes", BootField(0x30, 8, ~0ULL)),
      Unreadable("$MFT cluster past the volume", BootField(0x30, 8, 0x100000)),
      Unreadable("volume of zero sectors", BootField(0x28, 8, 0)),
      Unreadable("volume sectors past 64 bits of bytes", BootField(0x28, 8, ~0ULL >> 1)),
      Unreadable("not NTFS at all", BootField(0x03, 8, 0x2020202054414658ULL)),

      // Record headers: update sequence place and size, attribute offset,
      // bytes in use, fix-ups, signatures.
      Lost("update sequence array past the record", SkipReason::kBadFixupArray, u"f010",
           ChainHeader(kUsaOffset, 2, 0xFFF0)),
      Lost("update sequence array inside the header", SkipReason::kBadFixupArray, u"f010",
           ChainHeader(kUsaOffset, 2, 2)),
      Lost("update sequence count zero", SkipReason::kBadFixupArray, u"f010", ChainHeader(kUsaCount, 2, 0)),
      Lost("update sequence count huge", SkipReason::kBadFixupArray, u"f010", ChainHeader(kUsaCount, 2, 0xFFFF)),
      Lost("first attribute past the record", SkipReason::kBadHeader, u"f010", ChainHeader(kFirstAttribute, 2, 0xFFF8)),
      Lost("first attribute inside the header", SkipReason::kBadHeader, u"f010", ChainHeader(kFirstAttribute, 2, 8)),
      Lost("bytes in use past the record", SkipReason::kBadHeader, u"f010", ChainHeader(kBytesInUse, 4, 0xFFFFFFF0U)),
      Lost("fix-up mismatch", SkipReason::kFixupMismatch, u"f010",
           [](TestImage& i, const Known& k) { FixupMismatch(i, k.chainFiles[9]); }),
      Lost("record marked BAAD", SkipReason::kBaadRecord, u"f010", ChainHeader(0, 4, 0x44414142U)),
      Lost("record with a foreign signature", SkipReason::kBadSignature, u"f010", ChainHeader(0, 4, 0x21212121U)),

      // Attribute lengths: zero, shorter than a header, past the record;
      // offset plus size past 32 bits; a name longer than its value.
      Lost("attribute of length zero", SkipReason::kBadAttribute, u"f011",
           ChainAttribute(kStandardInformation, kAttrLength, 4, 0)),
      Lost("attribute shorter than its header", SkipReason::kBadAttribute, u"f011",
           ChainAttribute(kFileName, kAttrLength, 4, 8)),
      Lost("attribute past the record's end", SkipReason::kBadAttribute, u"f011",
           ChainAttribute(kFileName, kAttrLength, 4, 0x10000)),
      Lost("attribute name past the attribute", SkipReason::kBadAttribute, u"f011",
           ChainAttribute(kFileName, kAttrNameLength, 1, 0xFF)),
      Lost("value offset plus length past 32 bits", SkipReason::kBadAttribute, u"f011",
           [](TestImage& i, const Known& k) {
             Attribute(i, k.chainFiles[10], kFileName, kValueLength, 4, 0xFFFFFFF0U);
             Attribute(i, k.chainFiles[10], kFileName, kValueOffset, 2, 0xFFF0);
           }),
      Lost("value longer than its attribute", SkipReason::kBadAttribute, u"f011",
           ChainAttribute(kFileName, kValueLength, 4, 0x1000)),
      Lost("$FILE_NAME name past its value", SkipReason::kBadFileName, u"f011",
           [](TestImage& i, const Known& k) { FileNames(i, k.chainFiles[10], 0x40, 1, 0xFF); }),
      Lost("$FILE_NAME value shorter than its fixed part", SkipReason::kBadFileName, u"f011",
           ChainAttribute(kFileName, kValueLength, 4, 0x20)),

      // Data runs of $MFT itself: the volume cannot be read.
      Unreadable("$MFT run length field wider than 8 bytes",
                 [](TestImage& i, const Known&) {
                   ReplaceRuns(i, 0, kData, {0x19, 0x7F, 0, 0, 0, 0, 0, 0});
                 }),
      Unreadable("$MFT run offset field wider than 8 bytes",
                 [](TestImage& i, const Known&) {
                   ReplaceRuns(i, 0, kData, {0x91, 0x7F, 0, 0, 0, 0, 0, 0});
                 }),
      Unreadable("$MFT run of zero length",
                 [](TestImage& i, const Known&) {
                   ReplaceRuns(i, 0, kData, {0x11, 0x00, 0x04, 0x00});
                 }),
      Unreadable("$MFT run beyond the volume",
                 [](TestImage& i, const Known&) { ReplaceRuns(i, 0, kData, kRunFarAway); }),
      Unreadable("$MFT run of 2^32 clusters", [](TestImage& i, const Known&) { ReplaceRuns(i, 0, kData, kRunHuge); }),
      Unreadable("$MFT of 2^60 bytes (huge allocation)", Sizes(nullptr, 0, kData, 1ULL << 60)),
      // $MFT's runs starting elsewhere than the boot sector says: every
      // record would be read from other data. Refused with its cause.
      [] {
        Row row = Unreadable("$MFT runs pointing at other data",
                             [](TestImage& i, const Known&) { ReplaceRuns(i, 0, kData, kRunElsewhere); });
        row.openCode = ntfs::VolumeError::Code::kMftMisplaced;
        return row;
      }(),

      // Data runs of an attribute list: that file alone is lost.
      Lost("attribute list run length field wider than 8 bytes", SkipReason::kBadAttributeList, u"many",
           [](TestImage& i, const Known& k) {
             ReplaceRuns(i, k.many, kAttributeList, {0x19, 1});
           }),
      Lost("attribute list run of zero length", SkipReason::kBadAttributeList, u"many",
           [](TestImage& i, const Known& k) { FirstRunZeroLength(i, k.many, kAttributeList); }),
      Lost("attribute list run beyond the volume", SkipReason::kBadAttributeList, u"many",
           [](TestImage& i, const Known& k) { ReplaceRuns(i, k.many, kAttributeList, kRunFarAway); }),
      Lost("attribute list run of 2^32 clusters", SkipReason::kBadAttributeList, u"many",
           [](TestImage& i, const Known& k) { ReplaceRuns(i, k.many, kAttributeList, kRunHuge); }),
      Lost("attribute list of 2^40 bytes (huge allocation)", SkipReason::kBadAttributeList, u"many",
           Sizes(&Known::many, 0, kAttributeList, 1ULL << 40)),
      // A file's own data runs are never read to list it.
      Kept("a file's data runs corrupt", kAlwaysThere,
           [](TestImage& i, const Known& k) {
             ReplaceRuns(i, k.data, kData, {0x19, 1});
           }),

      // Attribute lists: empty, pointing back at their own record, at a
      // foreign record, past the table, with an entry of length zero.
      Kept("empty attribute list, names in the record itself", {u"D:\\links\\many"},
           [](TestImage& i, const Known& k) {
             Attribute(i, k.many, kAttributeList, kDataSize, 8, 0);
             Attribute(i, k.many, kAttributeList, kInitializedSize, 8, 0);
           }),
      Kept("attribute list pointing at its own record", {u"D:\\links\\many"},
           ManyListEntries(
               [](TestImage& i, const Known& k, std::span<std::byte> e) { Put(e, 0x10, 8, i.Reference(k.many)); })),
      // Entries that lead nowhere lose the names there, not the file: its
      // own record still names it. Without a long name of its own, it is lost.
      Kept("attribute list pointing at a foreign record", {u"D:\\links\\many"},
           ManyListEntries([](TestImage& i, const Known& k, std::span<std::byte> e) {
             if (Get(e, 0, 4) == kFileName) {
               Put(e, 0x10, 8, i.Reference(k.top));
             }
           })),
      Kept("attribute list pointing past the table", {u"D:\\links\\many"},
           ManyListEntries([=](TestImage&, const Known&, std::span<std::byte> e) {
             if (Get(e, 0, 4) == kFileName) {
               Put(e, 0x10, 8, kFarRecord);
             }
           })),
      Lost("attribute list pointing at a foreign record, no long name of its own", SkipReason::kNameUnresolved, u"many",
           [](TestImage& i, const Known& k) {
             FileNames(i, k.many, 0x41, 1, 2);  // its own names made DOS-only
             ListEntries(i, k.many, [&](std::span<std::byte> e) {
               if (Get(e, 0, 4) == kFileName) {
                 Put(e, 0x10, 8, i.Reference(k.top));
               }
             });
           }),
      Lost("attribute list entry of length zero", SkipReason::kBadAttributeList, u"many",
           [](TestImage& i, const Known& k) { Put(ListBytes(i, k.many), 4, 2, 0); }),

      // Change numbers: a damaged (negative) one must not hide the file
      // from an enumeration that starts at 0; the largest one must not
      // overflow the journal's next number.
      Kept("a negative change number", {u"D:\\chain\\f001"},
           [](TestImage& i, const Known& k) { SetChangeNumber(i, k.chainFiles[0], -5); }),
      Kept("the largest change number", {u"D:\\chain\\f001", u"D:\\chain\\f002"},
           [](TestImage& i, const Known& k) {
             SetChangeNumber(i, k.chainFiles[0], INT64_MAX);
             SetChangeNumber(i, k.chainFiles[1], 100);
           }),

      // Parents: self, rings, deep chains, missing.
      Kept("a file that is its own parent", {u"D:\\f001", u"D:\\chain\\f002"},
           [](TestImage& i, const Known& k) { SetParent(i, k.chainFiles[0], i.Reference(k.chainFiles[0])); }),
      Kept("two files that are each other's parent", {u"D:\\f002\\f001", u"D:\\f001\\f002"},
           [](TestImage& i, const Known& k) {
             SetParent(i, k.chainFiles[0], i.Reference(k.chainFiles[1]));
             SetParent(i, k.chainFiles[1], i.Reference(k.chainFiles[0]));
           }),
      Kept("a parent past the table", {u"D:\\f001"},
           [=](TestImage& i, const Known& k) { SetParent(i, k.chainFiles[0], kFarRecord); }),
      Kept("a chain 300 deep", {deepest, u"D:\\top.txt"},
           [](TestImage& i, const Known& k) {
             for (std::size_t n = 1; n < k.chainFiles.size(); ++n) {
               SetParent(i, k.chainFiles[n], i.Reference(k.chainFiles[n - 1]));
             }
           }),

      // A table claimed far past the image's end (2^30 records in a 4 MiB
      // image): what the image holds is listed, the rest counted at once,
      // not tried record by record for hours.
      [] {
        Row row = Kept("a table claimed far past the image's end", kAlwaysThere, [](TestImage& i, const Known&) {
          const auto lcn = static_cast<std::uint8_t>(Get(i.Bytes(), 0x30, 8));
          Put(i.Bytes(), 0x28, 8, 1ULL << 40);
          ReplaceRuns(i, 0, kData, {0x14, 0x00, 0x00, 0x00, 0x10, lcn, 0x00});
          Attribute(i, 0, kData, kLastVcn, 8, (1ULL << 28) - 1);
          Sizes(nullptr, 0, kData, 1ULL << 40)(i, Known{});
        });
        row.lost.reset();
        row.reason = SkipReason::kReadFailed;
        return row;
      }(),

      // Numbers read from the bytes that would set the work: each row is
      // held to the image's size by the counts below, whatever it claims.
      Lost("a sparse list run whose bytes wrap past 64 bits", SkipReason::kBadAttributeList, u"many",
           [](TestImage& i, const Known& k) {
             SetRuns(i, k.many, kAttributeList, {0x07, 0, 0, 0, 0, 0, 0, 0x10});
             Sizes(&Known::many, 0, kAttributeList, 4096)(i, k);
           }),
      [] {
        Row row =
            Unreadable("a sparse run whose bytes wrap, in $MFT's own attribute list", [](TestImage& i, const Known&) {
              InsertAttribute(i, 0, kFileName, NonResidentList({0x07, 0, 0, 0, 0, 0, 0, 0x10}, 4096));
            });
        row.openCode = ntfs::VolumeError::Code::kMftBadAttributeList;
        return row;
      }(),
      [] {
        Row row = Unreadable("a sparse $MFT run of 2^40 clusters", [](TestImage& i, const Known&) {
          const auto lcn = static_cast<std::uint8_t>(Get(i.Bytes(), 0x30, 8));
          SetRuns(i, 0, kData, {0x11, 0x7F, lcn, 0x08, 0, 0, 0, 0, 0, 1, 0, 0});
          MftClusters(i, 0x7F + (1ULL << 40));
        });
        row.openCode = ntfs::VolumeError::Code::kMftTooLarge;
        return row;
      }(),
      // A sparse piece the volume has room for: its records are counted,
      // never read, and every other record is listed.
      [] {
        Row row = Kept("a sparse run at $MFT's end", kAlwaysThere, [](TestImage& i, const Known&) {
          const auto lcn = static_cast<std::uint8_t>(Get(i.Bytes(), 0x30, 8));
          SetRuns(i, 0, kData, {0x11, 0x7F, lcn, 0x01, 0x10});
          MftClusters(i, 0x7F + 0x10);
        });
        row.reason = SkipReason::kNoClusters;
        return row;
      }(),
      // Runs that map $MFT's first clusters again: each copy would list its
      // files once more under new numbers. Counted, listed once.
      [] {
        Row row =
            Kept("$MFT runs mapping its first clusters 100 times more", kAlwaysThere, [](TestImage& i, const Known&) {
              SetRuns(i, 0, kData, MftRunsRepeated(i, 100));
              MftClusters(i, 0x7F + 8 * 100);
            });
        row.reason = SkipReason::kMisplaced;
        return row;
      }(),
      // One 1 MiB list for all 300 files of a folder, its entries jumping
      // between two records of other files: the first file to read it has
      // it, the others a list that is not theirs.
      [] {
        Row row;
        row.what = "one 1 MiB attribute list shared by 300 files";
        row.patch = [](TestImage& i, const Known& k) {
          const std::uint64_t first = FreeClusters(i, k, 256);
          WriteHostileList(i, first, [&](std::size_t n) { return i.Reference(n % 2 == 0 ? k.top : k.readme); });
          for (const std::uint64_t file : k.chainFiles) {
            InsertAttribute(i, file, kFileName, NonResidentList(RunOf256(first), 1U << 20));
          }
        };
        row.lost = 299;
        row.reason = SkipReason::kBadAttributeList;
        row.present = {u"D:\\top.txt", u"D:\\chain\\f001"};
        row.absent = {u"f002", u"f300"};
        return row;
      }(),
      // A 1 MiB list whose 32,768 entries name, in turn, the file's own
      // record full of tiny attributes and a record of another file, never
      // an attribute either holds: the file keeps the name its record holds.
      Kept("list entries all naming two records of many attributes", {u"D:\\links\\many"},
           [](TestImage& i, const Known& k) {
             const std::uint64_t first = FreeClusters(i, k, 256);
             WriteHostileList(i, first, [&](std::size_t n) { return i.Reference(n % 2 == 0 ? k.many : k.top); });
             SetRuns(i, k.many, kAttributeList, RunOf256(first));
             Sizes(&Known::many, 0, kAttributeList, 1U << 20)(i, k);
             FillWithTinyAttributes(i, k.many);
             FillWithTinyAttributes(i, k.top);
           }),

      // Truncated images.
      Unreadable("empty image", [](TestImage& i, const Known&) { Truncate(i, 0); }),
      Unreadable("image shorter than a boot sector", [](TestImage& i, const Known&) { Truncate(i, 100); }),
      Unreadable("image of the boot sector alone", [](TestImage& i, const Known&) { Truncate(i, 512); }),
      Unreadable("image cut inside $MFT's own record",
                 [](TestImage& i, const Known&) { Truncate(i, i.RecordOffset(0) + 600); }),
      // Cut inside the table: what lies before the cut is listed, what lies
      // after is counted as unreadable.
      [] {
        Row row = Kept("image cut inside the table", {u"D:\\top.txt", u"D:\\chain\\f050"},
                       [](TestImage& i, const Known& k) { Truncate(i, i.RecordOffset(k.chainFiles[99]) + 100); });
        row.lost.reset();
        row.reason = SkipReason::kReadFailed;
        row.absent = {u"f100", u"f200", u"many"};
        return row;
      }(),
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
    // The work stays in proportion to the bytes: the lister reads its
    // table twice (the journal's query, then the enumeration), the lists
    // once, and the walk steps once per list entry or attribute indexed.
    const std::uint64_t size = image.Bytes().size();
    constexpr std::uint64_t kSlack = 64 * 1024;  // a boot sector and a record or two, for the smallest images
    EXPECT_LE(got.walkBytes, 2 * size + kSlack) << "walk read " << got.walkBytes;
    EXPECT_LE(got.listerBytes, 4 * size + kSlack) << "lister read " << got.listerBytes;
    EXPECT_LE(got.listSteps, size / 16) << "list steps " << got.listSteps;
    // LORVANE_TEST_SAVE_ROWS=DIR keeps each row's image there, named after
    // the row, to measure it outside the tests (time and memory).
    if (const char* keep = std::getenv("LORVANE_TEST_SAVE_ROWS"); keep != nullptr) {
      std::string name = row.what;
      std::replace_if(
          name.begin(), name.end(), [](char c) { return std::isalnum(static_cast<unsigned char>(c)) == 0; }, '-');
      image.Save(std::filesystem::path(keep) / (name + ".img"));
    }
    // LORVANE_TEST_WORK=1 prints the counts, row by row.
    if (std::getenv("LORVANE_TEST_WORK") != nullptr) {
      std::printf("%-70s walk %8llu  lister %8llu  steps %7llu\n", row.what.c_str(),
                  static_cast<unsigned long long>(got.walkBytes), static_cast<unsigned long long>(got.listerBytes),
                  static_cast<unsigned long long>(got.listSteps));
    }

    // The timeline reads its table twice (names, then rows), each list
    // once a walk and each record a list names at most twice a walk; what
    // it writes grows with the names and paths the image holds.
    for (std::size_t f = 0; f < got.timelines.size(); ++f) {
      const TimelineWork& t = got.timelines[f];
      SCOPED_TRACE(FormatName(kFormats[f]));
      EXPECT_LE(t.read, 4 * size + kSlack) << "timeline read " << t.read;
      EXPECT_LE(t.listSteps, size / 16) << "timeline list steps " << t.listSteps;
      EXPECT_LE(t.extensionReads, 4 * (size / 1024)) << "timeline extension reads " << t.extensionReads;
      EXPECT_LE(t.written, 2 * size + kSlack) << "timeline wrote " << t.written;
      if (std::getenv("LORVANE_TEST_WORK") != nullptr) {
        std::printf("  timeline %-8s read %8llu  wrote %8llu  rows %6llu  steps %7llu  records %5llu\n",
                    FormatName(kFormats[f]), static_cast<unsigned long long>(t.read),
                    static_cast<unsigned long long>(t.written), static_cast<unsigned long long>(t.rows),
                    static_cast<unsigned long long>(t.listSteps), static_cast<unsigned long long>(t.extensionReads));
      }
    }

    if (row.unreadable) {
      EXPECT_FALSE(got.listed);
      EXPECT_TRUE(got.paths.empty());
      EXPECT_FALSE(got.cause.empty()) << "no cause given";
      EXPECT_TRUE(got.openError.has_value());
      if (row.openCode && got.openError) {
        EXPECT_EQ(got.openError->code, *row.openCode) << got.cause;
      }
      continue;
    }
    EXPECT_TRUE(got.listed) << got.cause;
    if (row.lost) {
      EXPECT_EQ(got.paths.size(), base.paths.size() - *row.lost);
    }
    if (row.reason) {
      EXPECT_GE(got.skipped.Count(*row.reason), 1U) << "reason: " << ntfs::Describe(*row.reason);
    }
    if (row.lost == 0U && !row.reason) {
      EXPECT_EQ(got.skipped.Corrupt(), 0U);
    }
    for (const auto& path : row.present) {
      EXPECT_TRUE(Has(got, path)) << "missing " << ToUtf8(path);
    }
    for (const auto& name : row.absent) {
      EXPECT_EQ(CountEndingWith(got, u"\\" + name), 0U) << "still listed: " << ToUtf8(name);
    }
    // No record takes another's name.
    EXPECT_LE(CountEndingWith(got, u"\\top.txt"), 1U);
  }
  std::filesystem::remove_all(folder);
}

}  // namespace
}  // namespace lorvane::testing
