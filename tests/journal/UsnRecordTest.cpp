/*
 * Lays out USN records of versions 2, 3 and 4 as bytes and checks how they are read back. The
 * first test decodes one set of values from each layout; the second damages one header field at a
 * time and checks the verdict of CheckHeader. The two functions must agree: DecodeRecord gives a
 * record exactly where CheckHeader says kRecord.
 */
#include "journal/UsnRecord.h"

#include <gtest/gtest.h>

#include "support/UsnBuilder.h"

namespace lorvane::journal {
namespace {

using testing::Bytes;
using testing::Put;
using testing::Ref;
using testing::UsnFields;

// Joins byte pairs, low byte first, so 0x47 0x00 becomes 'G'. Working by bytes needs no alignment
// of the name, and an odd last byte would be left out.
std::u16string NameOf(const UsnRecord& r) {
  std::u16string name;
  for (std::size_t i = 0; i + 1 < r.name.size(); i += 2) {
    name.push_back(
        static_cast<char16_t>(std::to_integer<unsigned>(r.name[i]) | (std::to_integer<unsigned>(r.name[i + 1]) << 8)));
  }
  return name;
}

TEST(UsnRecord, DecodesEachVersionsFields) {
  // The values all differ, so a field read from a neighbour's offset shows up as a wrong number.
  const UsnFields f{
      Ref(20872, 3), Ref(800, 5), u"GenericProvider.dll", 312568880, 0x8000c200, 0x2000, 132483828929284395ULL,
      0x55,          0x2};
  const Bytes v2 = testing::UsnV2(f);
  const auto r2 = DecodeRecord(v2);
  ASSERT_TRUE(r2);
  EXPECT_EQ(r2->majorVersion, 2);
  // The 60-byte header and 19 characters of 2 bytes make 98, rounded up to a multiple of 8.
  EXPECT_EQ(r2->length, 104U);
  EXPECT_EQ(r2->file, Ref(20872, 3));
  EXPECT_EQ(r2->parent, Ref(800, 5));
  EXPECT_EQ(r2->usn, 312568880);
  EXPECT_EQ(r2->timestamp, 132483828929284395ULL);
  EXPECT_EQ(r2->reasons, 0x8000c200U);
  EXPECT_EQ(r2->sourceInfo, 0x2U);
  EXPECT_EQ(r2->securityId, 0x55U);
  EXPECT_EQ(r2->attributes, 0x2000U);
  EXPECT_EQ(NameOf(*r2), u"GenericProvider.dll");

  const Bytes v3 = testing::UsnV3(f, 0x1234);
  const auto r3 = DecodeRecord(v3);
  ASSERT_TRUE(r3);
  EXPECT_EQ(r3->majorVersion, 3);
  EXPECT_EQ(r3->file, Ref(20872, 3));
  // Version 3 has 128-bit file ids: the low half stays in file, and the high half is kept apart
  // here.
  EXPECT_EQ(r3->fileHigh, 0x1234U);
  EXPECT_EQ(r3->parent, Ref(800, 5));
  EXPECT_EQ(r3->usn, 312568880);
  EXPECT_EQ(r3->timestamp, 132483828929284395ULL);
  EXPECT_EQ(r3->reasons, 0x8000c200U);
  EXPECT_EQ(r3->securityId, 0x55U);
  EXPECT_EQ(r3->attributes, 0x2000U);
  EXPECT_EQ(NameOf(*r3), u"GenericProvider.dll");

  const Bytes v4 = testing::UsnV4(f, {{0, 4096}, {65536, 8192}, {1 << 20, 4096}});
  const auto r4 = DecodeRecord(v4);
  ASSERT_TRUE(r4);
  EXPECT_TRUE(r4->IsRange());
  // A 64-byte header and three extents of 16 bytes.
  EXPECT_EQ(r4->length, 64U + 48U);
  EXPECT_EQ(r4->file, Ref(20872, 3));
  EXPECT_EQ(r4->parent, Ref(800, 5));
  EXPECT_EQ(r4->usn, 312568880);
  EXPECT_EQ(r4->reasons, 0x8000c200U);
  EXPECT_EQ(r4->extents, 3);
  // Version 4 has no place for a time or a name, so both stay empty although the source fields
  // have them.
  EXPECT_EQ(r4->timestamp, 0U);
  EXPECT_TRUE(r4->name.empty());
}

TEST(UsnRecord, ChecksEveryHeaderFieldAgainstItsBytes) {
  const Bytes good = testing::UsnV2({Ref(64, 1), testing::kRootRef, u"name.txt"});  // 80 bytes
  struct Case {
    const char* what;
    std::size_t offset;
    std::uint32_t value;
    int width;
    RecordCheck expected;
  };
  // Offset 0 is the length, 4 the version, 56 the name's length and 58 its offset. A name of 22
  // bytes from offset 60 ends at 82, past the record's 80. Offset 0xFFF0 plus 16 is 0x10000, which
  // would wrap to 0 in 16 bits and seem to fit. Length 4000 is a valid length but more than the
  // bytes given, hence truncated, not invalid.
  const Case cases[] = {
      {"unknown version", 4, 5, 2, RecordCheck::kInvalid},
      {"version 1", 4, 1, 2, RecordCheck::kInvalid},
      {"length not a multiple of 8", 0, 84, 4, RecordCheck::kInvalid},
      {"length below the header", 0, 56, 4, RecordCheck::kInvalid},
      {"length past a page", 0, 4104, 4, RecordCheck::kInvalid},
      {"name past the length", 56, 22, 2, RecordCheck::kInvalid},
      {"odd name length", 56, 15, 2, RecordCheck::kInvalid},
      {"name inside the header", 58, 40, 2, RecordCheck::kInvalid},
      {"name offset past the record", 58, 0xFFF0, 2, RecordCheck::kInvalid},
      {"longer than the bytes", 0, 4000, 4, RecordCheck::kTruncated},
      {"an empty name", 56, 0, 2, RecordCheck::kRecord},
  };
  for (const Case& c : cases) {
    Bytes r = good;
    // The length field has 32 bits, the others 16; a wider write would also change the field next
    // to it.
    if (c.width == 4) {
      Put<std::uint32_t>(r, c.offset, c.value);
    } else {
      Put<std::uint16_t>(r, c.offset, static_cast<std::uint16_t>(c.value));
    }
    EXPECT_EQ(CheckHeader(r), c.expected) << c.what;
    EXPECT_EQ(DecodeRecord(r).has_value(), c.expected == RecordCheck::kRecord) << c.what;
  }
  // 40 bytes still hold the length, 80, so the record is known to be cut. With 7 bytes the length
  // and version cannot both be read, and there is nothing to call a record.
  EXPECT_EQ(CheckHeader(std::span(good).first(40)), RecordCheck::kTruncated) << "header cut short";
  EXPECT_EQ(CheckHeader(std::span(good).first(7)), RecordCheck::kInvalid) << "under 8 bytes";

  Bytes range = testing::UsnV4({Ref(64, 1), testing::kRootRef, u""}, {{0, 4096}});
  Put<std::uint16_t>(range, 62, 12);
  EXPECT_EQ(CheckHeader(range), RecordCheck::kInvalid) << "extent size not 16";
  // The extent size is put back first, so that the count alone is wrong: 64 + 2 * 16 is 96, past
  // the length of 80.
  Put<std::uint16_t>(range, 62, 16);
  Put<std::uint16_t>(range, 60, 2);
  EXPECT_EQ(CheckHeader(range), RecordCheck::kInvalid) << "extents past the length";
}

}  // namespace
}  // namespace lorvane::journal
