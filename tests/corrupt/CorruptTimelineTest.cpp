// Damaged fields the timeline reads, one class of damage per row, each made
// by patching the small real volume the other hostile-input tests use. Every
// format is written for each (no crash, no read outside the bytes: the
// sanitizers watch), and the damaged entry's rows say what could be read.
#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <sstream>
#include <string>
#include <vector>

#include "base/LittleEndian.h"
#include "base/Utf.h"
#include "corrupt/BaseVolume.h"
#include "corrupt/TestImage.h"
#include "support/ListerRun.h"

namespace lorvane::testing {
namespace {

constexpr std::size_t kRecordFlags = 0x16;
constexpr std::size_t kRecordNumber = 0x2C;
constexpr std::size_t kAttrNameLength = 0x09;
constexpr std::size_t kValueLength = 0x10;
constexpr std::size_t kValueOffset = 0x14;
constexpr std::size_t kAllocatedSize = 0x28;
constexpr std::size_t kDataSize = 0x30;
constexpr std::size_t kInitializedSize = 0x38;
constexpr std::uint32_t kStandardInformation = 0x10;
constexpr std::uint32_t kFileName = 0x30;
constexpr std::uint32_t kData = 0x80;

void Put(std::span<std::byte> b, std::size_t at, std::size_t width, std::uint64_t value) {
  for (std::size_t i = 0; i < width; ++i) {
    b[at + i] = static_cast<std::byte>(value >> (8 * i));
  }
}

std::uint64_t Get(std::span<const std::byte> b, std::size_t at, std::size_t width) {
  std::uint64_t value = 0;
  for (std::size_t i = 0; i < width; ++i) {
    value |= std::uint64_t{std::to_integer<std::uint8_t>(b[at + i])} << (8 * i);
  }
  return value;
}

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

void SetParent(TestImage& image, std::uint64_t record, std::uint64_t parentReference) {
  image.EditRecord(record, [&](std::span<std::byte> r) {
    for (int nth = 0;; ++nth) {
      const auto at = TestImage::FindAttribute(r, kFileName, nth);
      if (!at) {
        return;
      }
      Put(r, *at + Get(r, *at + kValueOffset, 2), 8, parentReference);
    }
  });
}

std::vector<std::string> Lines(const std::string& text) {
  std::vector<std::string> lines;
  std::istringstream in(text);
  for (std::string line; std::getline(in, line);) {
    lines.push_back(line);
  }
  return lines;
}

// The JSON lines of one entry, by its record number.
std::vector<std::string> RowsOf(const std::string& jsonl, std::uint64_t entry) {
  std::vector<std::string> rows;
  const std::string key = "{\"entry\":" + std::to_string(entry) + ",";
  for (const std::string& line : Lines(jsonl)) {
    if (line.rfind(key, 0) == 0) {
      rows.push_back(line);
    }
  }
  return rows;
}

bool Has(const std::string& text, const std::string& piece) { return text.find(piece) != std::string::npos; }

struct Row {
  const char* what;
  const char* target;  // the bare name of the record patched
  std::function<void(TestImage&, std::uint64_t)> patch;
  // What every JSON row of the target holds, and what its body file lines hold.
  std::vector<std::string> jsonHas;
  std::vector<std::string> bodyHas;
};

std::vector<Row> Rows() {
  return {
      {"$STANDARD_INFORMATION shorter than its 48 bytes",
       "top.txt",
       [](TestImage& i, std::uint64_t r) { Attribute(i, r, kStandardInformation, kValueLength, 4, 0x20); },
       {"\"si_created\":null", "\"flags\":null", "\"owner_id\":null", "\"damaged\":true", "\"name\":\"top.txt\""},
       {"0|/top.txt|", "|r/r---------|0|0|0|0|0|0|0"}},
      {"a stream name past the attribute",
       "data.txt",
       [](TestImage& i, std::uint64_t r) { Attribute(i, r, kData, kAttrNameLength, 1, 0xFF); },
       // The walk stops at the damaged attribute: the name before it stays.
       {"\"damaged\":true", "\"path\":\"D:\\\\docs\\\\a\\\\b\\\\data.txt\"", "\"stream_type\":null"},
       {"0|/docs/a/b/data.txt ($FILE_NAME)|"}},
      {"absurd sizes",
       "data.txt",
       [](TestImage& i, std::uint64_t r) {
         for (const std::size_t field : {kAllocatedSize, kDataSize, kInitializedSize}) {
           Attribute(i, r, kData, field, 8, UINT64_MAX);
         }
       },
       {"\"size\":18446744073709551615", "\"allocated_size\":18446744073709551615", "\"damaged\":false"},
       // fls prints sizes as signed numbers.
       {"0|/docs/a/b/data.txt|", "|0|0|-1|"}},
      {"a $FILE_NAME whose parent is itself (a file)",
       "readme.txt",
       [](TestImage& i, std::uint64_t r) { SetParent(i, r, i.Reference(r)); },
       // Both its names point at itself: it is listed among the orphans,
       // once, not inside itself.
       {"\"path\":\"D:\\\\$OrphanFiles\\\\readme.txt\"", "\"links\":2"},
       {"0|/$OrphanFiles/readme.txt|"}},
      {"a $FILE_NAME whose parent is itself (a folder)",
       "docs",
       [](TestImage& i, std::uint64_t r) { SetParent(i, r, i.Reference(r)); },
       {"\"path\":\"D:\\\\$OrphanFiles\\\\docs\""},
       {"0|/$OrphanFiles/docs|", "0|/$OrphanFiles/docs/a/b/data.txt|"}},
      {"two free folders that are each other's parent",
       "docs",
       [](TestImage& i, std::uint64_t docs) {
         const auto a = i.FindRecord(u"a");
         if (!a) {
           throw std::runtime_error("base volume lacks a");
         }
         // Freed, so their sequence numbers count one back; each names the
         // other as its parent.
         for (const std::uint64_t r : {docs, *a}) {
           i.EditRecord(r,
                        [](std::span<std::byte> rec) { Put(rec, kRecordFlags, 2, Get(rec, kRecordFlags, 2) & ~1U); });
         }
         SetParent(i, docs, i.Reference(*a) - (1ULL << 48));
         SetParent(i, *a, i.Reference(docs) - (1ULL << 48));
       },
       {"\"path\":\"D:\\\\$OrphanFiles\\\\", "\"in_use\":false"},
       {"0|/$OrphanFiles/", "/b/data.txt|", "(deleted)"}},
      // A deleted file's list may lie where a later file's list lies now:
      // the free record met first takes nothing from the in-use file, whose
      // list and extension records stay whole.
      {"a deleted copy, met first, of a file's record and its list",
       "many",
       [](TestImage& i, std::uint64_t many) {
         std::uint64_t slot = 16;
         while (slot < many && (Get(i.Record(slot), kRecordFlags, 2) & 1U) != 0) {
           ++slot;
         }
         if (slot >= many) {
           throw std::runtime_error("base volume has no free record before many");
         }
         const std::vector<std::byte> copy = i.Record(many);
         i.EditRecord(slot, [&](std::span<std::byte> rec) {
           std::copy(copy.begin(), copy.end(), rec.begin());
           Put(rec, kRecordFlags, 2, Get(rec, kRecordFlags, 2) & ~1U);
           Put(rec, kRecordNumber, 4, slot);
         });
       },
       {"\"damaged\":false", "\"in_use\":true", "\"path\":\"D:\\\\links\\\\many\""},
       {"0|/links/many|", "0|/links/many (deleted)|"}},
  };
}

class CorruptTimeline : public ::testing::Test {
 protected:
  void SetUp() override {
    if (GetBaseVolume().path.empty()) {
      GTEST_SKIP() << GetBaseVolume().whyNot;
    }
  }
};

TEST_F(CorruptTimeline, EveryDamagedFieldItReads) {
  const TestImage pristine = TestImage::Load(GetBaseVolume().path);
  const std::filesystem::path folder = ScratchFolder("corrupt-timeline");
  for (const Row& row : Rows()) {
    SCOPED_TRACE(row.what);
    TestImage image = pristine;
    const auto target = image.FindRecord(FromUtf8(row.target));
    ASSERT_TRUE(target.has_value());
    row.patch(image, *target);
    const std::filesystem::path file = folder / "patched.img";
    image.Save(file);
    const auto json = RunListerCaught({"--format", "jsonl", file.string()});
    const auto body = RunListerCaught({"--format", "bodyfile", file.string()});
    const auto csv = RunListerCaught({"--format", "csv", file.string()});
    ASSERT_EQ(json.status, 0) << json.err;
    ASSERT_EQ(body.status, 0) << body.err;
    ASSERT_EQ(csv.status, 0) << csv.err;
    for (const std::string& line : Lines(json.out)) {
      EXPECT_TRUE(line.size() >= 2 && line.front() == '{' && line.back() == '}') << line;
    }
    const auto rows = RowsOf(json.out, *target);
    ASSERT_FALSE(rows.empty());
    for (const std::string& piece : row.jsonHas) {
      EXPECT_TRUE(std::any_of(rows.begin(), rows.end(), [&](const std::string& r) { return Has(r, piece); }))
          << "no row of " << row.target << " holds " << piece << "\n"
          << rows.front();
    }
    for (const std::string& piece : row.bodyHas) {
      EXPECT_TRUE(Has(body.out, piece)) << "the body file lacks " << piece;
    }
    // The other entries are untouched: the volume's top file keeps its line.
    if (std::string(row.target) != "top.txt") {
      EXPECT_TRUE(Has(body.out, "0|/top.txt|")) << row.what;
    }
  }
  std::filesystem::remove_all(folder);
}

// A whole record copied, in use, into a free slot and still naming its own
// place: the copy holds no file of its own (the paths listing and the
// journal's names pass it over too), so its rows come once, under the
// original's number.
TEST_F(CorruptTimeline, ACopyOfARecordAtAnotherPlaceHasNoRows) {
  TestImage image = TestImage::Load(GetBaseVolume().path);
  const auto top = image.FindRecord(u"top.txt");
  ASSERT_TRUE(top.has_value());
  std::uint64_t slot = 16;
  while (slot < *top && (Get(image.Record(slot), kRecordFlags, 2) & 1U) != 0) {
    ++slot;
  }
  ASSERT_LT(slot, *top) << "base volume has no free record before top.txt";
  const std::vector<std::byte> copy = image.Record(*top);
  ASSERT_EQ(Get(copy, kRecordNumber, 4), *top) << "the base volume's records carry their numbers";
  image.EditRecord(slot, [&](std::span<std::byte> rec) { std::copy(copy.begin(), copy.end(), rec.begin()); });
  const std::filesystem::path folder = ScratchFolder("corrupt-timeline-copy");
  const std::filesystem::path file = folder / "patched.img";
  image.Save(file);
  const auto json = RunListerCaught({"--format", "jsonl", file.string()});
  ASSERT_EQ(json.status, 0) << json.err;
  EXPECT_TRUE(RowsOf(json.out, slot).empty()) << RowsOf(json.out, slot).front();
  EXPECT_FALSE(RowsOf(json.out, *top).empty());
  const auto body = RunListerCaught({"--format", "bodyfile", file.string()});
  const auto lines = Lines(body.out);
  EXPECT_EQ(std::count_if(lines.begin(), lines.end(), [](const std::string& l) { return Has(l, "0|/top.txt|"); }), 1);
  std::filesystem::remove_all(folder);
}

}  // namespace
}  // namespace lorvane::testing
